/*
 * Carries the operator's choices between the stored settings, the datasets, the session and the
 * panel state in `main_`. FormCreate() loads them and FormClose() writes back the places and the
 * delay, while the meter type and test program are stored as soon as they are picked. Handlers
 * that change the type, the program or the warm-up switch rebuild the panel through
 * ShowCurrentChoices() and ApplyTipAndWarmup(), which read the datasets' current rows, so a row
 * has to be located before they are called. ApplyTipAndWarmup() also notifies the window, which is
 * why it comes last.
 */
#include "core/execution/mainwindowlifecycle.h"

#include "core/data/dbfile.h"
#include "core/data/handrow.h"
#include "core/data/settingsaccessor.h"
#include "core/data/standsettings.h"
#include "core/data/tdm.h"
#include "core/execution/mainwindowstate.h"
#include "core/execution/testwindowstate.h"
#include "core/link/standlink.h"
#include "core/session/session.h"

#include <QDir>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QProcess>

namespace provixm::execution {

MainWindowLifecycle::MainWindowLifecycle(session::Session& session, data::TDM& tdm,
                                         link::StandLink& link, MainWindowState& main,
                                         TestWindowState& window, data::SettingsAccessor& settings,
                                         QObject* parent)
    : QObject(parent), session_(session), tdm_(tdm), link_(link), main_(main), window_(window),
      settings_(settings) {}

void MainWindowLifecycle::FormCreate() {
    main_.ProgramDir = QDir::currentPath();
    session_.setWorkingMode(session::WorkingMode::None);
    const data::StandSettings stored = data::StandSettings::Load(settings_);
    // A stored choice that no longer exists leaves its selector empty: no type is chosen then,
    // so a mode refuses to start until the operator picks one.
    data::Dataset& tip = tdm_.ADOTipStend1();
    const bool tipFound = tip.locate(QStringLiteral("PIndex"), stored.tipf);
    if (!tipFound)
        tip.setCurrentRow(-1);
    const bool testFound = tdm_.ADOTest1().locate(QStringLiteral("PIndex"), stored.test);
    ShowCurrentChoices(tipFound, testFound);

    window_.SetCBUseCh(stored.ch);
    main_.EHTipCH.SetChecked(stored.TipCH);
    main_.CountSec = stored.CountSec;
    // The delay switch and its seconds live both in the panel and in the session; both copies are
    // set here, as later in EHTipCHClick() and EHCountSecChange(), so that they agree from the
    // start.
    main_.EHCountSec.SetEnabled(stored.TipCH);
    session_.setDelayBeforeMeasurement(stored.TipCH);
    session_.setDelaySeconds(stored.CountSec);
    ApplyTipAndWarmup();
}

void MainWindowLifecycle::FormClose() {
    data::StandSettings stand;
    stand.ch = window_.CBUseCh();
    stand.TipCH = main_.EHTipCH.Checked();
    stand.CountSec = main_.CountSec;
    stand.SaveOnClose(settings_);
    settings_.Sync();
    // Normalising comes before posting, so that the posted row holds 0 and not an empty warm-up
    // field.
    data::HandRow::NormaliseWarmup(tdm_.ADOHand());
    tdm_.postHand();
    link_.stopWatchdog();
}

// Without a current row nothing is stored and the panel stays as it was.
void MainWindowLifecycle::DBTipFCloseUp() {
    const std::optional<qint64> key = tdm_.ADOTipStend1().key();
    if (!key)
        return;
    data::StandSettings::WriteTipf(settings_, int(*key));
    // A non-empty text stands for "the other selector has a choice". A program selector that was
    // emptied at start therefore stays empty when only the type is picked.
    ShowCurrentChoices(true, main_.DBLTest.Text().size() > 0);
    ApplyTipAndWarmup();
}

void MainWindowLifecycle::DBLTestCloseUp() {
    const std::optional<qint64> key = tdm_.ADOTest1().key();
    if (!key)
        return;
    data::StandSettings::WriteTest(settings_, int(*key));
    ShowCurrentChoices(main_.DBTipF.Text().size() > 0, true);
}

void MainWindowLifecycle::CBProgonChanged(bool on) {
    data::Dataset& hand = tdm_.ADOHand();
    // The row is written only when its switch really differs, and not at all when the dataset has
    // no current row.
    if (hand.currentRow() >= 0 && hand.value(QStringLiteral("PProgon")).toBool() != on)
        hand.setValue(QStringLiteral("PProgon"), on);
    tdm_.postHand();
    ApplyTipAndWarmup();
}

// The new state is not stored here; FormClose() saves it.
void MainWindowLifecycle::EHTipCHClick(bool checked) {
    main_.EHTipCH.SetChecked(checked);
    main_.EHCountSec.SetEnabled(checked);
    session_.setDelayBeforeMeasurement(checked);
    main_.NotifyChanged();
}

void MainWindowLifecycle::EHCountSecChange(int seconds) {
    main_.CountSec = seconds;
    session_.setDelaySeconds(seconds);
}

bool MainWindowLifecycle::DBTimeMProgExit() {
    data::HandRow::NormaliseWarmup(tdm_.ADOHand());
    return tdm_.postHand();
}

QString MainWindowLifecycle::DatabaseEditorPath(const QString& dir) {
    const bool windows = QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows;
    const QString name =
        windows ? QStringLiteral("provixm-base.exe") : QStringLiteral("provixm-base");
    // The absolute path is built first, so that the error message shows the full place searched:
    // "C:/stand" gives "C:\stand\provixm-base.exe" on Windows.
    return QDir::toNativeSeparators(QDir(dir).absoluteFilePath(name));
}

bool MainWindowLifecycle::ABaseExecute(const QString& dir) {
    const QString path = DatabaseEditorPath(dir);
    const QFileInfo file(path);
    // A directory that happens to have the editor's name is refused as well.
    if (!file.exists() || !file.isFile()) {
        session_.ui().showError(QStringLiteral("Не найден файл ") + path, QStringLiteral("Ошибка"));
        return false;
    }
    // Not waited for: the editor runs beside the program and shares the database file.
    return QProcess::startDetached(path, {}, QDir::currentPath());
}

void MainWindowLifecycle::CheckDatabaseForWork() {
    const QStringList problems = data::DbFile::CheckForWork(tdm_.fileName());
    if (problems.isEmpty())
        return;
    session_.ui().showMessage(
        QStringLiteral("База данных %1 не годится: %2\n\nДанные можно просматривать, но "
                       "результаты испытаний не будут сохранены в архив.")
            .arg(QDir::toNativeSeparators(tdm_.fileName()), problems.join(QStringLiteral("; "))),
        QStringLiteral("Предупреждение"), session::MessageIcon::Warning);
}

void MainWindowLifecycle::ARefrExecute() {
    // The argument tells Refresh whether a working mode is set. When it reports that nothing was
    // done, selectors and panel keep their state.
    const data::TDM::RefreshResult result = tdm_.Refresh(session_.WorkingMode() != session::WorkingMode::None);
    if (!result.done)
        return;
    if (!result.tipFound)
        tdm_.ADOTipStend1().setCurrentRow(-1);
    // The shown texts count as well as the located rows: a selector that was empty before the
    // refresh stays empty even if its dataset now has a row, so a refresh never makes a choice for
    // the operator.
    ShowCurrentChoices(result.tipFound && main_.DBTipF.Text().size() > 0,
                       result.testFound && main_.DBLTest.Text().size() > 0);
    ApplyTipAndWarmup();
}

void MainWindowLifecycle::ShowCurrentChoices(bool tipFound, bool testFound) {
    // The text comes from the dataset's current row, so the flag must be false whenever that row
    // is not the operator's choice.
    main_.DBTipF.SetText(tipFound ? tdm_.ADOTipStend1().value(QStringLiteral("PTip")).toString()
                                  : QString());
    main_.DBLTest.SetText(testFound ? tdm_.ADOTest1().value(QStringLiteral("PNameTable")).toString()
                                    : QString());
}

// Kind 1 gives page 0 with the places shown, kind 2 gives page 1 with them hidden; for another
// kind, such as 3, the page stays but the places are hidden. Without a current type both keep
// their last state. A missing manual row counts as warm-up off.
void MainWindowLifecycle::ApplyTipAndWarmup() {
    const std::optional<data::TipRecord> tip = tdm_.currentTip();
    if (tip) {
        // Other instrument kinds keep the panel as it is.
        if (tip->PInstrument == 1 || tip->PInstrument == 2)
            main_.NotebookPage = tip->PInstrument == 1 ? 0 : 1;
        main_.CBUseChVisible = tip->PInstrument == 1;
    }
    const std::optional<data::HandRow> hand = tdm_.hand();
    const bool warmup = hand && hand->PProgon;
    main_.DBTimeSProg.SetEnabled(warmup);
    main_.DBperUProg.SetEnabled(warmup);
    main_.DBPerIProg.SetEnabled(warmup);
    main_.NotifyChanged();
}

} // namespace provixm::execution
