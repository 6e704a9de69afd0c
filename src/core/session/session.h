#pragma once

#include "core/data/decisionrule.h"
#include "core/data/pointkind.h"
#include "core/data/referencestandards.h"
#include "core/data/uncertaintyinputs.h"
#include "core/link/timescale.h"
#include "core/session/cellgrid.h"
#include "core/session/chart.h"
#include "core/session/controlstate.h"
#include "core/session/operatorinterface.h"
#include "core/session/pointresultstore.h"
#include "core/session/regime.h"
#include "core/session/resultkind.h"
#include "core/session/resulttable.h"
#include "core/session/standstate.h"
#include "core/session/testpoints.h"
#include "core/session/textstate.h"
#include "core/session/tstend.h"
#include "core/session/workingmode.h"

#include <QObject>
#include <array>
#include <optional>

namespace provixm::session {

// The plain fields of the session that a window shows; Session::fieldChanged names the one that
// changed.
enum class SessionField {
    WorkingMode,
    ResultKind,
    CurrentPointMode,
    CurrentRowMode,
    TestRunning,
    ExtraTestFinished,
    ResultsShown,
    StandMode,
    MeterReadings,
    ArchiveSaved,
    RemainingSeconds,
    SceiActive,
    SpsMode,
    RegimeChoices,
    WarmUpSeconds,
    Delay,
};

// The shared state of one stand and one operator: what the original kept in its main window
// and read from every other window. Front ends mirror it; tests read it directly.
// The named parts (grids, actions, texts, tables, chart) signal their own changes; the plain
// fields a window shows change through their setters, which announce a real change with
// fieldChanged(). stateChanged() still announces a change of the rest after a handler ran.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(OperatorInterface& ui, QObject* parent = nullptr);

    OperatorInterface& ui() const { return ui_; }

    // None, adjustment, automatic verification or manual.
    session::WorkingMode WorkingMode() const { return workingMode_; }
    void setWorkingMode(session::WorkingMode mode);
    // Which result handler takes the stand's type-8 messages.
    session::ResultKind ResultKind() const { return resultKind_; }
    void setResultKind(session::ResultKind kind);
    // The kind of the point being run; counting device (the number 3) in manual mode.
    data::PointKind CurrentPointMode() const { return currentPointMode_; }
    void setCurrentPointMode(data::PointKind kind);
    // The kind of the current row of the point table (the re-request timer reads it).
    data::PointKind currentRowMode() const { return currentRowMode_; }
    void setCurrentRowMode(data::PointKind kind);

    // A test is running: the test window's mistake panel is disabled.
    bool testRunning() const { return testRunning_; }
    // Starts or ends a running test: PMistake follows.
    void setTestRunning(bool running);
    // The additional test (sensitivity or creep) has ended.
    bool ExtraTestFinished() const { return extraTestFinished_; }
    void setExtraTestFinished(bool finished);
    // At least one result was shown since the start of the run (enables the report on stop).
    bool ResultsShown() const { return resultsShown_; }
    void setResultsShown(bool shown);

    // The stand's mode from its type-12 message: 0 active, 1 reactive; 0 three-wire,
    // 1 four-wire, 2 new reactive three-wire.
    int EnergyMode() const { return energyMode_; }
    int WiringMode() const { return wiringMode_; }
    void setStandMode(int energyMode, int wiringMode);

    // Register readings of the three meters, kWh, from the readings dialog.
    const std::array<double, 3>& MeterReadings() const { return meterReadings_; }
    void setMeterReadings(const std::array<double, 3>& readings);
    // The readings before and after the current counting device test were both entered; without
    // them its error is not computed.
    bool meterReadingsEntered() const { return meterReadingsEntered_; }
    // The current test was written to the archive.
    bool ArchiveSaved() const { return archiveSaved_; }
    void setArchiveSaved(bool saved);
    // A test is archived once, and a manual test never: the archive action is still armed.
    bool mayArchive() const;
    // The test was written to the archive: ArchiveSaved, and the action disarmed until the
    // next test.
    void markArchived();
    // The protocol number the current test was first printed or previewed with, and its key in
    // TMeasure once archived: a reprint from the archive carries that number. Both go with the
    // results when the next test starts.
    std::optional<int> FirstProtocolNumber;
    std::optional<qint64> ArchivedMeasure;
    // The reference standards past their certificate the operator chose to go on with at the
    // last start, with who and when; the test's archived copies carry the decision.
    QList<data::ReferenceStandard> ExpiredReferencesAccepted;
    // Count-down of a warm-up run or an additional test, seconds (shown in LTimeDec).
    int RemainingSeconds() const { return remainingSeconds_; }
    void setRemainingSeconds(int seconds);

    // Stand-reported flags, kept from the last message that named them.
    bool SceiActive() const { return sceiActive_; }
    void setSceiActive(bool active);
    bool SpsMode() const { return spsMode_; }
    void setSpsMode(bool sps);

    TStend Stend;
    session::StandState StandState;
    std::array<bool, 3> ChannelError{};

    // Warm-up duration in seconds (the "Время прогрева" value), started by the "CE" reply.
    int warmUpSeconds() const { return warmUpSeconds_; }
    void setWarmUpSeconds(int seconds);

    // Delay before each measurement, from the test configuration panel.
    bool delayBeforeMeasurement() const { return delayBeforeMeasurement_; }
    void setDelayBeforeMeasurement(bool on);
    int delaySeconds() const { return delaySeconds_; }
    void setDelaySeconds(int seconds);

    link::TimeScale Time;

    // The laboratory's uncertainty inputs and decision rule, taken when a test starts.
    data::UncertaintyInputs Uncertainty;
    data::DecisionRule DecisionRule = data::DecisionRule::Simple;

    // The loaded test program and its current row.
    TestPoints Points;
    // Per point and channel what was measured, indexed by PNumPoint1.
    PointResultStore PointResults;

    // The live result grid and the point table of the test window.
    CellGrid GridTest{"GridTest"};
    CellGrid GridView{"GridView"};

    // Test window actions and panels.
    ControlState AGo{"AGo"};
    ControlState AStop{"AStop", false};
    ControlState ANext{"ANext", false};
    ControlState APrior{"APrior", false};
    ControlState ASelect{"ASelect", false};
    ControlState AReport{"AReport", false};
    ControlState PMistake{"PMistake"};
    // The whole test window; disabled while the stand recovers from an overload.
    ControlState TFTest{"TFTest"};

    // Regime choice (tag 0..4) and the regime panels' radio groups (item indexes).
    ControlState RBPower{"RBPower"};
    ControlState RBMeasureCH{"RBMeasureCH"};
    ControlState RBMeasureP{"RBMeasureP"};
    ControlState RBKalib{"RBKalib"};
    ControlState RBEnergy{"RBEnergy"};
    // 0 low-frequency, 1 high-frequency (channel 1), 2 manual (channel 1)
    int RGOutTelem() const { return rgOutTelem_; }
    void setRGOutTelem(int choice);
    // 0 one second, 1 ten seconds
    int RGtimePower() const { return rgTimePower_; }
    void setRGtimePower(int choice);
    // 0 one second, 1 ten seconds
    int RGTimePreobr() const { return rgTimePreobr_; }
    void setRGTimePreobr(int choice);
    // 0 calculated, 1 measured
    int RGKalib() const { return rgKalib_; }
    void setRGKalib(int choice);

    // Side panel options "Внеш. синхр" and "Ввод фиктивного" (program and manual panels).
    ControlState DBFregOutA{"DBFregOutA"};
    ControlState DBFictiveA{"DBFictiveA"};
    ControlState DBFictive{"DBFictive"};

    // Main window: the working-mode actions (with the menu "&Проверка") and the report
    // window's archive action.
    ControlState AHand{"AHand", false};
    ControlState AAutoRegul{"AAutoRegul", false};
    ControlState AAutoMistake{"AAutoMistake", false};
    ControlState ADateInBase{"ADateInBase"};

    // Status line of stand errors, shown in both windows alike; the stand mode caption of the
    // main window (Lmode) and of the test window (TestLmode), which the stand's mode report
    // sets alike and the port dialog does not; the total test time and the count-down.
    TextState PError{"PError"};
    TextState Lmode{"Lmode", QStringLiteral("  Нет связи с установкой  ")};
    TextState TestLmode{"TestLmode", QStringLiteral("  Нет связи с установкой  ")};
    TextState LTime{"LTime", QStringLiteral("0:00")};
    TextState LTimeDec{"LTimeDec", QStringLiteral("0:00")};

    // Channel result tables of manual mode and the chart.
    ResultTable RXchan1{"RXchan1"};
    ResultTable RXchan2{"RXchan2"};
    ResultTable RXchan3{"RXchan3"};
    ResultTable& RXchan(int channel) {
        return channel == 1 ? RXchan1 : channel == 2 ? RXchan2 : RXchan3;
    }
    Chart Chart1;

    // The regime of the checked regime button; none when no button is checked.
    std::optional<Regime> checkedRegime() const;

    // The store sized for the set-up: the point rows plus one, or one record in manual mode.
    void resizeResults(int records) { PointResults.Resize(records); }
    // Every record not measured; the report datasets are dropped, AReport disabled and the
    // archive action armed again.
    void ResetAllResults();
    // The current point's record, its GridView row and GridTest's value row emptied.
    void ResetCurrentPointResults();

    // The three layouts of GridTest.
    void LayoutGridTestWithHeaders();
    void LayoutGridTestLarge();
    void ClearGridTest();
    // GridView's column of the expanded uncertainty "U, %" of channel 1..3, after the nine
    // value columns so that those keep their places.
    static int uncertaintyColumn(int channel) { return 9 + channel; }
    // Sizes and labels GridView from the point rows, then ClearPointTable.
    void BuildPointTable();
    // Every non-fixed cell of GridView empty and white.
    void ClearPointTable();
    // The row label of a point, such as "2ч 100/0.4/1/111".
    static QString pointLabel(const data::TestPoint& point);

    // Empties the eleven series and the channel result tables.
    void ClearChart();
    void ApplyChartMode() { Chart1.ApplyChartMode(); }

    // Takes the stand record of the chosen meter type and the ticked places; without a type it
    // tells the operator and returns false.
    bool FillStend(const std::optional<TStend>& stend);
    // The stand's mode byte of a type-12 message.
    void ShowStandMode(char modeByte);
    // The port dialog's reconnection: the main window's mode label until the stand reports.
    void showNoConnection();
    // The open port lost its line: both windows say there is no connection and the working
    // modes wait for the stand's next mode report.
    void showLineLost();

    // The readings dialog: before a counting device test (ResultKind back to 0) or after it.
    // Readings nobody entered leave the earlier ones and clear MeterReadingsEntered.
    void AskMeterReadings(bool beforeTest);

    // Announces a change of the plain fields.
    void notifyChanged() { emit stateChanged(); }

    // The action, button or panel state of this object name (AGo, RBMeasureCH, ...); nullptr
    // when the session has none of that name.
    ControlState* findControl(const QString& objectName);
    // The label or panel text of this object name (PError, Lmode, LTime, LTimeDec).
    TextState* findText(const QString& objectName);

signals:
    void fieldChanged(provixm::session::SessionField field);
    // A record of PointResults changed (its PNumPoint1), or all of them (-1).
    void pointResultChanged(int point);
    void stateChanged();
    // The report window drops the datasets it assembled from the previous results.
    void reportDatasetsReset();

private:
    // Stores a field's new value and announces a real change.
    template <typename T> void change(T& field, const T& value, SessionField which) {
        if (field == value)
            return;
        field = value;
        emit fieldChanged(which);
    }

    OperatorInterface& ui_;
    session::WorkingMode workingMode_ = session::WorkingMode::None;
    session::ResultKind resultKind_ = session::ResultKind::None;
    data::PointKind currentPointMode_ = data::PointKind::Error;
    data::PointKind currentRowMode_ = data::PointKind::Error;
    bool testRunning_ = false;
    bool extraTestFinished_ = false;
    bool resultsShown_ = false;
    int energyMode_ = 0;
    int wiringMode_ = 0;
    std::array<double, 3> meterReadings_{};
    bool meterReadingsEntered_ = true;
    // The readings held are those entered after a counting device test.
    bool readingsAfterTest_ = false;
    bool archiveSaved_ = false;
    int remainingSeconds_ = 0;
    int warmUpSeconds_ = 0;
    bool delayBeforeMeasurement_ = false;
    int delaySeconds_ = 1;
    int rgOutTelem_ = 0;
    int rgTimePower_ = 0;
    int rgTimePreobr_ = 0;
    int rgKalib_ = 0;
    bool sceiActive_ = false;
    bool spsMode_ = false;
};

} // namespace provixm::session
