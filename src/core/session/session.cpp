/*
 * Keeps the state of a test run consistent while stand reports, operator input and test set-up
 * change it. Setters for plain fields go through change(), which signals only when the value
 * differs, while operations that touch several actions or captions mostly end with stateChanged()
 * so that a window can refresh once. PNumPoint1 links the parts: it is the index into PointResults
 * and also the row in GridView. BuildPointTable reads Points, so the program must be loaded before
 * the table is built.
 */
#include "session.h"

#include "core/data/pointtexts.h"
#include "core/link/conversions.h"

namespace provixm::session {

// The session keeps only a reference to ui, so the operator interface must outlive it. The handler
// passes the store's changes on as pointResultChanged, letting windows connect to the session
// alone.
Session::Session(OperatorInterface& ui, QObject* parent) : QObject(parent), ui_(ui) {
    PointResults.SetChangeHandler([this](int point) { emit pointResultChanged(point); });
}

// Linear search over a fixed list; a ControlState added to the class must also be listed here,
// otherwise its name yields nullptr. The pointer refers to a member, so it is valid only as long
// as the session.
ControlState* Session::findControl(const QString& objectName) {
    for (ControlState* c : {&AGo,        &AStop,    &ANext,      &APrior,       &ASelect,
                            &AReport,    &PMistake, &TFTest,     &RBPower,      &RBMeasureCH,
                            &RBMeasureP, &RBKalib,  &RBEnergy,   &DBFregOutA,   &DBFictiveA,
                            &DBFictive,  &AHand,    &AAutoRegul, &AAutoMistake, &ADateInBase})
        if (c->objectName() == objectName)
            return c;
    return nullptr;
}

TextState* Session::findText(const QString& objectName) {
    for (TextState* t : {&PError, &Lmode, &LTime, &LTimeDec})
        if (t->objectName() == objectName)
            return t;
    return nullptr;
}

std::optional<Regime> Session::checkedRegime() const {
    // The order must match the numbers of Regime, because the index is converted straight to it:
    // RBMeasureP at index 2 gives ConverterError. If several buttons are checked, the lowest index
    // wins.
    const std::array<const ControlState*, 5> buttons{&RBPower, &RBMeasureCH, &RBMeasureP, &RBKalib,
                                                     &RBEnergy};
    for (int tag = 0; tag < 5; ++tag)
        if (buttons[tag]->Checked())
            return RegimeFromNumber(tag);
    return std::nullopt;
}

void Session::setWorkingMode(session::WorkingMode mode) {
    change(workingMode_, mode, SessionField::WorkingMode);
}

void Session::setResultKind(session::ResultKind kind) {
    change(resultKind_, kind, SessionField::ResultKind);
}

void Session::setCurrentPointMode(data::PointKind kind) {
    change(currentPointMode_, kind, SessionField::CurrentPointMode);
}

void Session::setCurrentRowMode(data::PointKind kind) {
    change(currentRowMode_, kind, SessionField::CurrentRowMode);
}

void Session::setTestRunning(bool running) {
    change(testRunning_, running, SessionField::TestRunning);
    // Runs even when the flag was already at this value, so PMistake is brought back in line on
    // every call.
    PMistake.SetEnabled(!running);
    emit stateChanged();
}

void Session::setExtraTestFinished(bool finished) {
    change(extraTestFinished_, finished, SessionField::ExtraTestFinished);
}

void Session::setResultsShown(bool shown) {
    change(resultsShown_, shown, SessionField::ResultsShown);
}

// Both numbers are stored before the one signal, so a listener never reads a new energy mode
// paired with an old wiring mode.
void Session::setStandMode(int energyMode, int wiringMode) {
    if (energyMode_ == energyMode && wiringMode_ == wiringMode)
        return;
    energyMode_ = energyMode;
    wiringMode_ = wiringMode;
    emit fieldChanged(SessionField::StandMode);
}

void Session::setMeterReadings(const std::array<double, 3>& readings) {
    change(meterReadings_, readings, SessionField::MeterReadings);
}

void Session::setArchiveSaved(bool saved) {
    change(archiveSaved_, saved, SessionField::ArchiveSaved);
}

// The enabled state of ADateInBase acts as the once-per-test latch: markArchived disables it and
// ResetAllResults enables it again. ArchiveSaved is not consulted.
bool Session::mayArchive() const {
    return workingMode_ != session::WorkingMode::Manual && ADateInBase.Enabled();
}

void Session::markArchived() {
    setArchiveSaved(true);
    ADateInBase.SetEnabled(false);
    emit stateChanged();
}

void Session::setRemainingSeconds(int seconds) {
    change(remainingSeconds_, seconds, SessionField::RemainingSeconds);
}

void Session::setWarmUpSeconds(int seconds) {
    change(warmUpSeconds_, seconds, SessionField::WarmUpSeconds);
}

// Shares SessionField::Delay with setDelaySeconds, so a listener has to read both values again.
void Session::setDelayBeforeMeasurement(bool on) {
    change(delayBeforeMeasurement_, on, SessionField::Delay);
}

void Session::setDelaySeconds(int seconds) {
    change(delaySeconds_, seconds, SessionField::Delay);
}

// The four radio group setters all announce RegimeChoices; the signal does not tell which group
// changed.
void Session::setRGOutTelem(int choice) {
    change(rgOutTelem_, choice, SessionField::RegimeChoices);
}

void Session::setRGtimePower(int choice) {
    change(rgTimePower_, choice, SessionField::RegimeChoices);
}

void Session::setRGTimePreobr(int choice) {
    change(rgTimePreobr_, choice, SessionField::RegimeChoices);
}

void Session::setRGKalib(int choice) {
    change(rgKalib_, choice, SessionField::RegimeChoices);
}

void Session::setSceiActive(bool active) {
    change(sceiActive_, active, SessionField::SceiActive);
}

void Session::setSpsMode(bool sps) {
    change(spsMode_, sps, SessionField::SpsMode);
}

// The protocol number and archive key are dropped with the results, so that a new test cannot be
// printed under the previous test's number. The archive latch is released last.
void Session::ResetAllResults() {
    PointResults.ResetAll();
    FirstProtocolNumber.reset();
    ArchivedMeasure.reset();
    emit reportDatasetsReset();
    AReport.SetEnabled(false);
    ADateInBase.SetEnabled(true);
}

// Does nothing when there is no current point or the store has no record for it, which keeps the
// index below in range.
void Session::ResetCurrentPointResults() {
    const data::TestPoint* point = Points.Current();
    if (!point || !PointResults.Contains(point->PNumPoint1))
        return;
    const int p = point->PNumPoint1;
    PointResults[p].ResetChannels();
    // ResetChannels works on the record itself, so the store is told separately that the record
    // changed.
    PointResults.RecordChanged(p);
    for (int col = 1; col <= 9; ++col)
        GridView.SetCell(col, p, QString(), kWhite);
    for (int col = 0; col <= 2; ++col)
        GridTest.SetCell(col, 1, QString(), kWhite);
}

// Row 0 is the fixed heading and row 1 takes the values. The two rows of 46 add up to the 92 of
// the single row in LayoutGridTestLarge, so both layouts have the same total row height.
void Session::LayoutGridTestWithHeaders() {
    GridTest.SetLayout(3, 2, 0, 1);
    GridTest.SetEqualColumns(true);
    GridTest.SetRowHeight(0, 46);
    GridTest.SetRowHeight(1, 46);
    GridTest.SetFontSize(24);
    for (int col = 0; col < 3; ++col)
        GridTest.SetText(col, 0, QStringLiteral("Сч №%1").arg(col + 1));
}

void Session::LayoutGridTestLarge() {
    GridTest.SetLayout(3, 1, 0, 0);
    GridTest.SetEqualColumns(true);
    GridTest.SetRowHeight(0, 92);
    GridTest.SetFontSize(40);
}

void Session::ClearGridTest() {
    GridTest.SetLayout(0, 0, 0, 0);
    GridTest.SetEqualColumns(false);
}

// Point 2 at 100 % voltage, 0.4 % current and power factor 1 with all phases on ends in
// "100/0.4/1/111"; with phase B off the last group is "101". L or C directly follows the power
// factor.
QString Session::pointLabel(const data::TestPoint& point) {
    static const std::array<const char*, 3> kLC{"", "L", "C"};
    QString label = QString::number(point.PNumPoint1);
    const int kind = data::ToNumber(point.PMode);
    // A kind or PLC outside its range adds no text, which also keeps the kLC lookup below within
    // its array.
    if (kind >= 0 && kind < 4)
        label += data::PointKindText(kind);
    label += ' ' + QString::number(point.PPersentU) + '/' +
             QString::fromLatin1(link::GeneralText(point.PPersentI)) + '/' +
             QString::fromLatin1(link::GeneralText(point.PKM));
    if (point.PLC >= 0 && point.PLC < 3)
        label += QString::fromLatin1(kLC[point.PLC]);
    label += '/';
    for (bool on : {point.PPhaseIA, point.PPhaseIB, point.PPhaseIC})
        label += on ? '1' : '0';
    return label;
}

void Session::BuildPointTable() {
    int rows = 0;
    // Warm-up rows get no line in the table, so they are left out of the count.
    for (const data::TestPoint& point : Points.Rows())
        if (point.PMode != data::PointKind::WarmUp)
            ++rows;
    // uncertaintyColumn(3) is 12, giving 13 columns: the label, nine values and three
    // uncertainties. The extra row holds the headings.
    GridView.SetLayout(uncertaintyColumn(3) + 1, rows + 1, 1, 1);
    static const std::array<const char*, 3> kHeader{"Max %1", "Среднее %1", "СКО %1"};
    for (int c = 1; c <= 3; ++c) {
        // Three adjacent columns per channel: channel 2 starts at 3 * 2 - 2 = 4 and fills columns
        // 4 to 6.
        for (int k = 0; k < 3; ++k)
            GridView.SetText(3 * c - 2 + k, 0, QString::fromUtf8(kHeader[k]).arg(c));
        GridView.SetText(uncertaintyColumn(c), 0, QStringLiteral("U, % %1").arg(c));
    }
    // The label goes to the row numbered PNumPoint1, not to the next free one, so the points are
    // expected to be numbered from 1 without gaps. Numbers below 1 would overwrite the heading
    // row.
    for (const data::TestPoint& point : Points.Rows())
        if (point.PMode != data::PointKind::WarmUp && point.PNumPoint1 >= 1)
            GridView.SetText(0, point.PNumPoint1, pointLabel(point));
    GridView.SetColWidth(0, 140);
    for (int col = 1; col < GridView.ColCount(); ++col)
        GridView.SetColWidth(col, 75);
    for (int row = 1; row < GridView.RowCount(); ++row)
        GridView.SetRowHeight(row, 30);
    ClearPointTable();
}

// Starts behind the fixed rows and columns, so headings and point labels survive.
void Session::ClearPointTable() {
    for (int row = GridView.FixedRows(); row < GridView.RowCount(); ++row)
        for (int col = GridView.FixedCols(); col < GridView.ColCount(); ++col)
            GridView.SetCell(col, row, QString(), kWhite);
}

void Session::ClearChart() {
    Chart1.ClearSeries();
    RXchan1.Clear();
    RXchan2.Clear();
    RXchan3.Clear();
}

// Without a type the previous Stend stays in force; callers must check the result before going on.
bool Session::FillStend(const std::optional<TStend>& stend) {
    if (!stend) {
        ui_.showMessage(QStringLiteral("Необходимо выбрать тип счетчика!"));
        return false;
    }
    Stend = *stend;
    emit stateChanged();
    return true;
}

void Session::ShowStandMode(char modeByte) {
    const auto b = static_cast<unsigned char>(modeByte);
    // Bit 1 set means active, bit 0 set means four-wire. Byte 6 is thus active three-wire and byte
    // 5 reactive four-wire.
    int energyMode = (b & 2) ? 0 : 1;
    int wiringMode = (b & 1) ? 1 : 0;
    // A clear bit 2 overrides the other two: whatever they hold, the mode is the new reactive
    // three-wire one.
    if (!(b & 4)) {
        energyMode = 1;
        wiringMode = 2;
    }
    setStandMode(energyMode, wiringMode);
    QString caption;
    if (wiringMode == 2) {
        caption = QStringLiteral("Режим: Новый реактивный - 3х. проводный  ");
    } else {
        caption = energyMode == 0 ? QStringLiteral("Режим: Активный - ")
                                  : QStringLiteral("Режим: Реактивный - ");
        caption +=
            wiringMode == 0 ? QStringLiteral("3х. проводный  ") : QStringLiteral("4х. проводный  ");
    }
    // The fictive load is offered only for active three-wire and new reactive three-wire.
    const bool fictive = (energyMode == 0 && wiringMode == 0) || wiringMode == 2;
    DBFictive.SetEnabled(fictive);
    DBFictiveA.SetEnabled(fictive);
    // A disabled option must not stay checked, or a choice made in an earlier mode would remain
    // set where it is not offered.
    if (!fictive) {
        DBFictive.SetChecked(false);
        DBFictiveA.SetChecked(false);
    }
    Lmode.SetText(caption);
    TestLmode.SetText(caption);
    // A mode report proves the connection, so it undoes the disabling done by showLineLost.
    AHand.SetEnabled(true);
    AAutoMistake.SetEnabled(true);
    AAutoRegul.SetEnabled(true);
    emit stateChanged();
}

// Changes the main window's caption only; the working-mode actions keep their state, unlike in
// showLineLost.
void Session::showNoConnection() {
    Lmode.SetText(QStringLiteral("  Нет связи с установкой"));
}

void Session::showLineLost() {
    const QString caption = QStringLiteral("  Нет связи с установкой  ");
    Lmode.SetText(caption);
    TestLmode.SetText(caption);
    AHand.SetEnabled(false);
    AAutoMistake.SetEnabled(false);
    AAutoRegul.SetEnabled(false);
    emit stateChanged();
}

// Before a test the result handler is deselected first, ahead of the dialog opening.
void Session::AskMeterReadings(bool beforeTest) {
    if (beforeTest)
        setResultKind(session::ResultKind::None);
    ReadingsRequest request;
    request.Moment = beforeTest ? QStringLiteral("перед началом теста")
                                : QStringLiteral("после окончания теста");
    const data::TestPoint* point = Points.Current();
    request.Tariff = TariffCaption(point ? point->PTarif : QString());
    request.Previous = MeterReadings();
    // Readings taken after one test are offered as the starting values of the next.
    if (beforeTest && readingsAfterTest_)
        request.Shown = MeterReadings();
    // The earlier readings and the places in use are passed along only if the readings before the
    // test were really entered.
    if (!beforeTest && meterReadingsEntered_) {
        request.Before = MeterReadings();
        request.Places = Stend.ChannelInUse;
    }
    // The dialog has no cancel: "Далее" is the only way out.
    const std::optional<std::array<double, 3>> entered = ui_.askReadings(request);
    // Readings entered after a test cannot make up for missing ones before it: the flag stays
    // false until a later test starts with entered readings. It is set before setMeterReadings, so
    // listeners to that signal already see it.
    meterReadingsEntered_ = entered && (beforeTest || meterReadingsEntered_);
    readingsAfterTest_ = entered && !beforeTest;
    if (entered)
        setMeterReadings(*entered);
    emit stateChanged();
}

} // namespace provixm::session
