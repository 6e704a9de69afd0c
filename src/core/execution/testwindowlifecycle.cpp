/*
 * Carries the test window from opening to closing without drawing anything: it fills the window
 * state and the session, and the notifications at the end let the views follow. StartMode starts a
 * working mode and opens the window if it is not open yet; FormShow loads the stored choices, and
 * FormClose settles the archive question, resets the session and stores the choices again. The
 * flags open_, closing_ and archiveRequested_ keep these steps from running twice or inside each
 * other.
 */
#include "core/execution/testwindowlifecycle.h"

#include "core/data/chartsettings.h"
#include "core/data/measuresettings.h"
#include "core/data/settingsaccessor.h"
#include "core/data/tdm.h"
#include "core/execution/modesetup.h"
#include "core/execution/runcontrol.h"
#include "core/execution/testwindowstate.h"
#include "core/session/session.h"

#include <algorithm>

namespace provixm::execution {

namespace {

// A stored item index beyond the list selects its last entry; a negative one the first.
int ClampIndex(int index, int count) {
    // With two entries, 5 gives 1 and -1 gives 0. The count must be at least 1, since std::clamp
    // needs a lower bound not above the upper one.
    return std::clamp(index, 0, count - 1);
}

} // namespace

TestWindowLifecycle::TestWindowLifecycle(session::Session& session, data::TDM& tdm,
                                         TestWindowState& window, ModeSetup& modes, RunControl& run,
                                         data::SettingsAccessor& settings, QObject* parent)
    : QObject(parent), session_(session), tdm_(tdm), window_(window), modes_(modes), run_(run),
      settings_(settings) {}

void TestWindowLifecycle::FormCreate() {
    window_.Page = 0;
    session_.Chart1.RestoreChoices(data::ChartSettings::Load(settings_));
}

bool TestWindowLifecycle::StartMode(int workingMode) {
    bool started = false;
    switch (workingMode) {
    case 1:
        started = modes_.AAutoRegulExecute();
        break;
    case 2:
        started = modes_.AAutoMistakeExecute();
        break;
    case 3:
        started = modes_.AHandExecute();
        break;
    default:
        break;
    }
    // With the window already open only the mode changes; the stored choices are not loaded over
    // the operator's present ones.
    if (started && !open_)
        FormShow();
    return started;
}

// Reads the working mode for the list of outputs and the chart places, so the mode has to be set
// before this call.
void TestWindowLifecycle::FormShow() {
    open_ = true;
    window_.OutTelemChoices = {QStringLiteral("Низкочастотный"),
                               QStringLiteral("Высокочастотный (канал 1)")};
    if (session_.WorkingMode() == session::WorkingMode::Manual)
        window_.OutTelemChoices << QStringLiteral("Ручной (канал 1)");
    tdm_.ensureHandRow();
    if (session_.WorkingMode() == session::WorkingMode::Manual)
        session_.Chart1.TickPlacesIfNone(session_.Stend.ChannelInUse);

    const data::MeasureSettings stored = data::MeasureSettings::Load(settings_);
    // A stored value outside the five regimes selects the first enabled one.
    modes_.SelectRegime(stored.Regim >= 0 && stored.Regim <= 4
                            ? std::optional(session::RegimeFromNumber(stored.Regim))
                            : std::nullopt);
    session_.setRGtimePower(ClampIndex(stored.TimePower, 2));
    // The list has a third entry in manual mode only, so it must be filled before this line: a
    // stored 2 stays 2 there and becomes 1 in the other modes.
    session_.setRGOutTelem(ClampIndex(stored.OutTelem, int(window_.OutTelemChoices.size())));
    session_.setRGTimePreobr(ClampIndex(stored.TimePreobr, 2));
    session_.setRGKalib(ClampIndex(stored.Kalib, 2));
    window_.NotifyChanged();
    session_.notifyChanged();
    emit shown();
}

bool TestWindowLifecycle::ArchiveQuestionDue() const {
    const session::Session& s = session_;
    return open_ && s.WorkingMode() != session::WorkingMode::Manual && s.AReport.Enabled() &&
           !s.ArchiveSaved();
}

void TestWindowLifecycle::OpenArchive() {
    if (!ArchiveQuestionDue() || !OpenReportWindow || archiveRequested_)
        return;
    // Set for the duration of the callback, so that a second request arriving while the report
    // window is being opened is ignored.
    archiveRequested_ = true;
    OpenReportWindow();
    archiveRequested_ = false;
}

void TestWindowLifecycle::FormClose() {
    if (closing_)
        return;
    closing_ = true;
    session::Session& s = session_;
    // Taken now because the working mode is set to None further down; the archive question depends
    // on that mode too and is therefore also asked first.
    const bool journaled = session::IsJournaled(s.WorkingMode());
    if (ArchiveQuestionDue() &&
        s.ui().askYesNo(QStringLiteral("Сохранить данные в архив?"),
                        QStringLiteral("Подтверждение"), session::MessageIcon::Question))
        OpenArchive();
    // A continuation prepared but not started is dropped with the window.
    run_.ContinueAtNextStart({});
    // A test ended from outside stays in the run journal, to be continued.
    if (journaled && !s.ArchiveSaved() && !keepUnfinished_)
        emit closedUnarchived();
    // The request to keep an unfinished test holds for one closing only. The archive flag below
    // may be cleared only after the decision above, or an archived test would be reported as
    // unarchived.
    keepUnfinished_ = false;
    s.setArchiveSaved(false);
    s.LTime.SetText(QStringLiteral("0:00"));
    s.LTimeDec.SetText(QStringLiteral("0:00"));
    run_.Clocks().Reset();
    tdm_.postHand();
    s.setWorkingMode(session::WorkingMode::None);
    window_.GBParamHeight = 223;
    run_.AStopExecute();
    SaveSettings();
    window_.BViewDown = false;
    window_.Page = 0;
    // Both flags are cleared before the notifications, so a receiver of closed() finds the window
    // closed and can start a mode that shows it again.
    open_ = false;
    closing_ = false;
    window_.NotifyChanged();
    s.notifyChanged();
    emit closed();
}

void TestWindowLifecycle::BView1Click(bool down) {
    window_.BViewDown = down;
    if (!down)
        window_.Page = 0;
    else
        window_.Page = session_.WorkingMode() == session::WorkingMode::Manual ? 2 : 1;
    window_.NotifyChanged();
}

void TestWindowLifecycle::SaveSettings() {
    session::Session& s = session_;
    data::MeasureSettings measure;
    measure.TimePower = s.RGtimePower();
    measure.OutTelem = s.RGOutTelem();
    measure.TimePreobr = s.RGTimePreobr();
    measure.Kalib = s.RGKalib();
    // The regime travels beside the other values as an optional, so that "none checked" can be
    // told from regime 0.
    const std::optional<session::Regime> regime = s.checkedRegime();
    measure.Save(settings_, regime ? std::optional(session::ToNumber(*regime)) : std::nullopt);

    s.Chart1.Choices().Save(settings_);
    settings_.Sync();
}

} // namespace provixm::execution
