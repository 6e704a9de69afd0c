/*
 * Runs the report window without its widgets: it holds the channel boxes, meter numbers and
 * template choice, and carries out printing, previewing, signing and archiving. A protocol passes
 * through the selection check, template loading, a fresh build of `data_`, rendering, metadata
 * embedding and the output. The build, archive and number steps are hooks that are tested before
 * use, so an unset one blocks or skips its step. Changes are announced through stateChanged, and
 * settings are read on showing and saved on closing.
 */
#include "core/reports/reportcontrol.h"

#include "core/reports/protocolmetadata.h"
#include "core/reports/protocoltemplate.h"
#include "core/reports/reportsettings.h"
#include "core/reports/templatesyntax.h"
#include "core/session/session.h"

#include <exception>

namespace provixm::reports {

using session::WorkingMode;

namespace {

const QString kNoMeters = QStringLiteral("Нет выбранных счетчиков.");
const QString kNoNumber = QStringLiteral("Необходимо ввести номера всех выбранных счетчиков.");
const QString kNoTemplate = QStringLiteral("Необходимо выбрать шаблон для отчета.");
const QString& kNoFile = ReportControl::NoTemplateFileText;
const QString& kProtocolFailed = ReportControl::ProtocolFailedText;

// Guards the public accessors, whose channels run from 1 to 3 while the arrays start at 0. Outside
// that range getters give an empty or false value and setters do nothing.
bool ValidChannel(int channel) {
    return channel >= 1 && channel <= 3;
}

} // namespace

// Session, folder, settings and output are kept by reference and must outlive the control.
ReportControl::ReportControl(session::Session& session, const TemplateFolder& folder,
                             data::SettingsAccessor& settings, ProtocolOutput& output,
                             QObject* parent)
    : QObject(parent), session_(session), folder_(folder), settings_(settings), output_(output) {
    // A new test: no protocol is built from the previous test's datasets.
    connect(&session_, &session::Session::reportDatasetsReset, this, [this] { data_.clear(); });
    // The session can enable or disable archiving by itself, so that change is passed on to the
    // window.
    connect(&session_.ADateInBase, &session::ControlState::enabledChanged, this,
            &ReportControl::stateChanged);
}

QString ReportControl::meterNumber(int channel) const {
    return ValidChannel(channel) ? numbers_[channel - 1] : QString();
}

// Stores the text without emitting stateChanged, unlike the channel boxes.
void ReportControl::setMeterNumber(int channel, const QString& text) {
    if (ValidChannel(channel))
        numbers_[channel - 1] = text;
}

bool ReportControl::channelChecked(int channel) const {
    return ValidChannel(channel) && checked_[channel - 1];
}

void ReportControl::setChannelChecked(int channel, bool checked) {
    if (!ValidChannel(channel))
        return;
    checked_[channel - 1] = checked;
    emit stateChanged();
}

bool ReportControl::channelEnabled(int channel) const {
    return ValidChannel(channel) && enabled_[channel - 1];
}

ReportSelection ReportControl::selection() const {
    ReportSelection s;
    s.Checked = checked_;
    s.Numbers = numbers_;
    return s;
}

// Any index outside the current list becomes -1, meaning no choice, so selectedTemplate() can
// index the list without a further check.
void ReportControl::setSelectedIndex(int index) {
    selected_ = index >= 0 && index < templates_.size() ? index : -1;
    emit stateChanged();
}

QString ReportControl::selectedTemplate() const {
    return selected_ >= 0 ? templates_[selected_] : QString();
}

bool ReportControl::dateInBaseEnabled() const {
    return session_.ADateInBase.Enabled();
}

void ReportControl::enableDateInBase() {
    session_.ADateInBase.SetEnabled(true);
}

bool ReportControl::archiveSaved() const {
    return session_.ArchiveSaved();
}

QString ReportControl::statusText() const {
    return archiveSaved() ? QStringLiteral("Данные сохранены в архив") : QString();
}

bool ReportControl::manual() const {
    return session_.WorkingMode() == WorkingMode::Manual;
}

void ReportControl::message(const QString& text) {
    session_.ui().showMessage(text);
}

// A stored tick counts only for a place that is in use. If channel 2 was ticked last time but is
// out of use now, it comes up disabled and unticked. The caller emits the change.
void ReportControl::LoadChannelChoice() {
    const ReportSettings stored(settings_);
    for (int n = 1; n <= 3; ++n) {
        const bool inUse = session_.Stend.inUse(n);
        enabled_[n - 1] = inUse;
        checked_[n - 1] = inUse && stored.channelChecked(n);
    }
}

// The list has to be filled before the stored name is looked up in it. One signal at the end
// announces the boxes, list and choice together.
void ReportControl::FormShow() {
    boxesVisible_ = !manual();
    LoadChannelChoice();
    templates_ = folder_.FillTemplateList(session_.WorkingMode(), kind_);
    selected_ = TemplateFolder::selectStored(templates_, ReportSettings(settings_).reportName());
    emit stateChanged();
}

// Asks only when an archive save was requested and the session may still be archived; otherwise
// the window closes without a question. The operator's answer decides the rest.
bool ReportControl::mayClose() {
    if (!archiveRequested_ || !session_.mayArchive())
        return true;
    return session_.ui().askYesNo(UnsavedCloseText, QStringLiteral("Подтверждение"),
                                  session::MessageIcon::Question);
}

void ReportControl::FormClose() {
    ReportSettings(settings_).save(selectedTemplate(), checked_);
}

void ReportControl::Refresh() {
    // The choice is remembered by name, because files added or removed can shift its index.
    const QString shown = selectedTemplate();
    templates_ = folder_.FillTemplateList(session_.WorkingMode(), kind_);
    selected_ = TemplateFolder::selectStored(templates_, shown);
    emit stateChanged();
}

// Ticks only the enabled boxes, so a place out of use cannot enter the report this way.
void ReportControl::SelectAll() {
    for (int n = 0; n < 3; ++n)
        if (enabled_[n])
            checked_[n] = true;
    emit stateChanged();
}

void ReportControl::DeSelectAll() {
    checked_.fill(false);
    emit stateChanged();
}

// Returns the text to show, or an empty string when the selection will do. Manual mode is not
// checked. Otherwise at least one channel must be ticked, and each ticked one needs a number: with
// only channel 1 ticked, empty numbers for 2 and 3 do not matter.
QString ReportControl::selectionProblem(bool manual, const ReportSelection& selection) {
    if (manual)
        return {};
    const auto& checked = selection.Checked;
    if (!checked[0] && !checked[1] && !checked[2])
        return kNoMeters;
    for (int n = 0; n < 3; ++n)
        if (checked[n] && selection.Numbers[n].isEmpty())
            return kNoNumber;
    return {};
}

bool ReportControl::CheckSelection() {
    const QString problem = selectionProblem(manual(), selection());
    if (problem.isEmpty())
        return true;
    message(problem);
    return false;
}

// Checks selection, choice and file in that order and shows one message for the first that fails.
// Whether the template parses is not asked here; a faulty or oversized one fails later in
// buildProtocol().
bool ReportControl::prepareTemplate(ProtocolTemplate& t) {
    if (!CheckSelection())
        return false;
    if (selectedTemplate().isEmpty()) {
        message(kNoTemplate);
        return false;
    }
    if (!t.load(folder_.path(selectedTemplate()))) {
        message(kNoFile);
        return false;
    }
    return true;
}

// Rebuilds the datasets every time, so the protocol carries the current boxes and numbers. They
// stay in `data_`, where the ProtocolIssued hook reads the number that was actually shown.
std::optional<QString> ReportControl::buildProtocol(const ProtocolTemplate& t) {
    if (!hooks_.BuildReportData || !hooks_.BuildReportData(data_))
        return std::nullopt;
    const std::optional<QString> html = t.render(data_);
    if (!html)
        return std::nullopt;
    return ProtocolMetadata::Embed(*html, data_);
}

QString ReportControl::failureText(const ProtocolTemplate& t) const {
    // The template's own fault is named, so the operator knows where to mend it.
    const auto fault = TemplateSyntax::Check(t.text());
    if (!fault)
        return kProtocolFailed;
    return kProtocolFailed + QStringLiteral("\nШаблон %1. %2")
                                 .arg(selectedTemplate(), TemplateSyntax::Describe(*fault));
}

bool ReportControl::Print() {
    ProtocolTemplate t;
    if (!prepareTemplate(t))
        return false;
    // Starting from Failed covers the case where no HTML comes back: nothing is output, and the
    // operator gets the failure text.
    OutputResult result = OutputResult::Failed;
    try {
        if (const auto html = buildProtocol(t))
            result = output_.print(*html);
        // Only a completed print counts as issued. A cancelled one leaves the test without a kept
        // number.
        if (result == OutputResult::Done && hooks_.ProtocolIssued)
            hooks_.ProtocolIssued(data_);
    } catch (const std::exception&) {
        // An exception from the hook lands here as well, so the result is Failed even if the
        // output was already done.
        result = OutputResult::Failed;
    }
    // A print the operator cancelled is no failure: nothing more is said.
    if (result == OutputResult::Failed)
        message(failureText(t));
    return result == OutputResult::Done;
}

bool ReportControl::Preview() {
    ProtocolTemplate t;
    if (!prepareTemplate(t))
        return false;
    OutputResult result = OutputResult::Failed;
    try {
        if (const auto html = buildProtocol(t))
            result = output_.preview(*html);
        // A dismissed preview counts as issued too, unlike a cancelled print. The number is kept
        // before it is advanced, so if advancing throws, the shown number is already recorded.
        // Only previewing advances the number; Print() does not.
        if (result != OutputResult::Failed && hooks_.ProtocolIssued)
            hooks_.ProtocolIssued(data_);
        // The protocol just shown keeps its number; the next one gets the following. A preview
        // the operator dismissed was prepared all the same.
        if (result != OutputResult::Failed && hooks_.AutoInc && hooks_.AutoInc() &&
            hooks_.AdvanceProtocolNumber)
            hooks_.AdvanceProtocolNumber();
    } catch (const std::exception&) {
        result = OutputResult::Failed;
    }
    if (result == OutputResult::Failed)
        message(failureText(t));
    return result == OutputResult::Done;
}

// The session is asked first, so the Signable hook runs only for a test already saved to the
// archive.
bool ReportControl::signEnabled() const {
    return archiveSaved() && hooks_.Signable && hooks_.Signable();
}

bool ReportControl::sign() {
    if (!signEnabled() || !hooks_.Sign)
        return false;
    const bool signedNow = hooks_.Sign();
    // Sent after a failed attempt too, so the window asks again whether signing is possible.
    emit stateChanged();
    return signedNow;
}

// Builds the datasets anew and stores them. A session that may not be archived is refused without
// a message, while a selection problem is shown.
bool ReportControl::DateInBase() {
    if (!session_.mayArchive() || !CheckSelection())
        return false;
    bool saved = false;
    try {
        // The chain stops at the first unset or failing hook, so nothing is written from a build
        // that failed.
        saved = hooks_.BuildReportData && hooks_.BuildReportData(data_) && hooks_.WriteArchive &&
                hooks_.WriteArchive(data_);
    } catch (const std::exception& e) {
        session_.ui().showError(QString::fromUtf8(e.what()), QStringLiteral("Ошибка"));
    }
    if (!saved)
        return false;
    // Reached only after a successful write; marking earlier would report a test as saved that the
    // archive does not hold.
    session_.markArchived();
    return true;
}

} // namespace provixm::reports
