/*
 * Drives a test from start to stop, turning the operator's actions and the signals of clocks_ and
 * stop_ into commands for the stand. AGoExecute() is the common way in: it reads the choices and
 * the point, checks the limits and hands over to manual_, GoAdjustment() or GoAutoVerification().
 * In the last two, started_ decides between a first start and a transition from the previous
 * point. Moving to another row goes through AGoExecute() again. A stop clears the window side at
 * once, but AGo comes back only when the stop sequence has finished or the line is given up.
 */
#include "runcontrol.h"

#include "core/data/tdm.h"
#include "core/execution/pointrows.h"
#include "core/execution/sourcelimits.h"
#include "core/execution/testwindowstate.h"
#include "core/execution/transitiontable.h"
#include "core/link/cp1251.h"
#include "core/link/linkcontrol.h"
#include "core/session/session.h"

#include <cmath>
#include <utility>

namespace provixm::execution {

using data::PointKind;
using session::ResultKind;
using session::WorkingMode;

namespace {

// Brings the manual row into the form that both the limit check and the parameter reader take. A
// field missing from this list would reach them with its default value.
HandValues handValues(const data::HandRow& h) {
    HandValues v;
    v.PTok = h.PTok;
    v.PPerI = h.PPerI;
    v.PKM = h.PKM;
    v.PLC = h.PLC;
    v.PVoltage = h.PVoltage;
    v.PPerU = h.PPerU;
    v.PFreq = h.PFreq;
    v.PTimeS = h.PTimeS;
    v.PkEnergy = h.PkEnergy;
    v.PDop = h.PDop;
    v.PDopMin = h.PDopMin;
    v.PPhaseUA = h.PPhaseUA;
    v.PPhaseUB = h.PPhaseUB;
    v.PPhaseUC = h.PPhaseUC;
    v.PPhaseIA = h.PPhaseIA;
    v.PPhaseIB = h.PPhaseIB;
    v.PPhaseIC = h.PPhaseIC;
    return v;
}

} // namespace

// manual_ is given this object while it is still being constructed, so it may keep the reference
// but must not use it in its own constructor.
RunControl::RunControl(session::Session& session, link::LinkControl& link, data::TDM& tdm,
                       TestWindowState& window, PointRows& rows, QObject* parent)
    : QObject(parent), session_(session), link_(link), tdm_(tdm), window_(window), rows_(rows),
      first_(link.queue(), session), next_(link.queue(), session), clocks_(session),
      stop_(session, link), manual_(session, link, tdm, window, first_, next_, *this) {
    connect(&stop_, &StopSequence::finished, this, &RunControl::StopSequenceFinished);
    connect(&clocks_, &RunClocks::countdownEnded, this, &RunControl::CountdownEnded);
}

// Takes a snapshot of the choices for one pass. With no regime button checked the regime counts as
// Power, and without a manual row all four ticks stay false. FregOut and FregOutA both come from
// the one field PFregIn.
RegimeChoices RunControl::Choices() {
    const session::Session& s = session_;
    RegimeChoices c;
    c.Regim = s.checkedRegime().value_or(Regime::Power);
    c.TimePower = s.RGtimePower();
    c.TimePreobr = s.RGTimePreobr();
    c.OutTelem = s.RGOutTelem();
    c.Kalib = s.RGKalib();
    if (const std::optional<data::HandRow> hand = tdm_.hand()) {
        c.FregOut = c.FregOutA = hand->PFregIn;
        // A fictive-load box the stand's mode has disabled counts as unticked.
        c.Fictive = hand->PFictive && s.DBFictive.Enabled();
        c.FictiveA = hand->PFictive && s.DBFictiveA.Enabled();
    }
    return c;
}

// Manual mode reads the manual row, with a default row standing in for an absent one; the other
// modes read the current program point. Without such a point the result is a default
// PointParameters, so AGoExecute() checks for a current point before it relies on the values.
PointParameters RunControl::Parameters(const RegimeChoices& choices) {
    if (session_.WorkingMode() == WorkingMode::Manual) {
        const data::HandRow hand = tdm_.hand().value_or(data::HandRow{});
        return ReadManualPointParameters(handValues(hand), choices, session_.Stend);
    }
    const data::TestPoint* point = session_.Points.Current();
    if (!point)
        return {};
    return ReadProgramPointParameters(*point, session_.Stend, choices, session_.WorkingMode());
}

void RunControl::MarkStarted() {
    session_.AStop.SetEnabled(true);
    session_.AGo.SetEnabled(false);
    // testStarted marks the change of started_ from false to true. A further call in the same
    // test, as from RestartAfterReset(), just sets the two buttons again.
    const bool first = !started_;
    started_ = true;
    if (first)
        emit testStarted();
}

void RunControl::ResumeFrom(int rowIndex) {
    // AGoExecute() reads startRow_ when it begins a verification. Setting it back to 0 afterwards
    // makes the next ordinary start begin at the first row.
    startRow_ = rowIndex;
    AGoExecute();
    startRow_ = 0;
}

void RunControl::AGoExecute() {
    session::Session& s = session_;
    // The stop's closing ">" would reset the stand under a new point's program.
    if (stop_.Running())
        return;
    if (continueAtStart_ && !s.AStop.Enabled() && session::IsJournaled(s.WorkingMode())) {
        // A waiting continuation takes the place of one ordinary start. The member is emptied
        // before the call, so if the continuation comes back into AGoExecute() it is not taken a
        // second time.
        const std::function<void()> start = std::exchange(continueAtStart_, {});
        start();
        return;
    }
    // Cleared for each pass, so that a "same test" finding of an earlier transition does not reach
    // the StartAdditionalTestAfterCounter case of RunTransition().
    sameAdditionalTest_ = false;
    link_.ClearQueue();
    // Open edits are taken over before Choices() and the point readers run, since those work on
    // the stored values.
    tdm_.postHand();
    rows_.takeEdits();
    const RegimeChoices choices = Choices();

    // Only the meter error regime on the low-frequency outputs uses the three places.
    if (choices.Regim == Regime::MeterError && choices.OutTelem == 0) {
        s.Stend.ChannelInUse = window_.CBUseCh();
    } else {
        // In the other cases place 1 alone is used; the window's tick and the channel list are set
        // together so that they agree.
        window_.SetPlace(1, true);
        s.Stend.ChannelInUse = {true, false, false};
    }
    // Empty manual fields are stored as 0 before the point is read.
    data::HandRow::NormaliseManual(tdm_.ADOHand());
    // Posted a second time because the normalising has just written to the row.
    tdm_.postHand();
    s.ChannelError = {};

    const WorkingMode mode = s.WorkingMode();
    if (mode == WorkingMode::Manual) {
        if (const std::optional<data::HandRow> hand = tdm_.hand()) {
            // A non-empty text is the reason for the refusal, and the manual start is then not
            // reached.
            const QString why = SourceLimits::CheckManual(handValues(*hand), choices);
            if (!why.isEmpty())
                return s.ui().showMessage(why);
        }
        manual_.Go(choices, Parameters(choices));
        return;
    }
    if (mode != WorkingMode::Adjustment && mode != WorkingMode::AutoVerification)
        return;
    // A program from a database edited elsewhere is checked whole before anything is sent.
    if (const QString why = SourceLimits::CheckPoints(s.Points.Rows()); !why.isEmpty()) {
        s.ui().showMessage(why);
        // The list is checked on each pass, also when moving to the next point, so a running test
        // can fail here; it is then stopped instead of being left on its last point.
        if (s.AStop.Enabled())
            AStopExecute();
        return;
    }

    // A verification is valid only with reference standards within their calibration.
    if (mode == WorkingMode::AutoVerification && !s.AStop.Enabled() && startCheck_ &&
        !startCheck_())
        return;
    // Done after the check, so that a refused start leaves the row and the point table as they
    // were. AStop being off is also what tells a new verification from a step within one.
    if (mode == WorkingMode::AutoVerification && !s.AStop.Enabled()) {
        rows_.moveTo(startRow_);
        s.ClearPointTable();
    }
    if (!s.Points.Current())
        return;
    PointParameters p = Parameters(choices);
    if (CurrentA(p) > kCurrentLimitA) {
        if (mode == WorkingMode::Adjustment) {
            s.ui().showMessage(QStringLiteral("Превышение допустимого тока 10А"));
            // savedIndex_ is the row that was left by the last move, so the operator is put back
            // on the point he came from.
            rows_.moveTo(savedIndex_);
            UpdateNavigation();
            return;
        }
        s.ui().showMessage(
            QStringLiteral("Превышение допустимого тока 10А. Для перехода к следующей точке "
                           "нажмите ОК"));
        UpdateNavigation();
        // FinishTest() does nothing while AStop is off, so AStop has to be on even if the very
        // first point is the one over the limit. ANext was just set by UpdateNavigation() and
        // tells whether another point follows.
        s.AStop.SetEnabled(true);
        if (!s.ANext.Enabled()) {
            FinishTest();
            return;
        }
        // The next point goes on without a second check of its current.
        rows_.next();
        p = Parameters(choices);
    }
    if (mode == WorkingMode::Adjustment)
        GoAdjustment(p, choices);
    else
        GoAutoVerification(p, choices);
}

// Makes the first start of a meter error test in either mode. When first_ refuses, the method
// returns before the clock, the locks and started_ are touched, so the next AGo is again treated
// as a first start.
void RunControl::StartFirstMeterErrorPoint(const PointParameters& p) {
    session::Session& s = session_;
    const data::TestPoint* point = s.Points.Current();
    if (point && point->PMode == PointKind::CountingDevice) {
        // The readings are asked before the energy output starts, as they would no longer be the
        // starting values afterwards.
        AskMeterReadings();
        if (!first_.StartEnergyOutput(p))
            return;
        clocks_.StartGlobalTime();
        LockRegimeChoice();
        MarkStarted();
        s.LayoutGridTestWithHeaders();
        s.ClearChart();
        s.ResetAllResults();
        return;
    }
    if (!first_.StartMeterError(p))
        return;
    clocks_.StartGlobalTime();
    LockRegimeChoice();
    MarkStarted();
    s.LayoutGridTestWithHeaders();
    s.ResetAllResults();
    s.ClearPointTable();
}

// Passes over a point whose measurement count is 0; true tells the caller that the point is dealt
// with and that it must return. ANextExecute() leads back here through AGoExecute(), so empty
// points in a row are passed by nested calls: with counts 0, 0, 5 the third point is the one that
// is started.
bool RunControl::SkipEmptyPoint() {
    session::Session& s = session_;
    const data::TestPoint* point = s.Points.Current();
    if (!point || point->PCountMeasure != 0)
        return false;
    UpdateNavigation();
    // Needed before moving on: with AStop off AGoExecute() would take the step for a new
    // verification and go back to startRow_, and FinishTest() would do nothing.
    s.AStop.SetEnabled(true);
    if (s.ANext.Enabled())
        ANextExecute();
    else
        FinishTest();
    return true;
}

void RunControl::GoAdjustment(const PointParameters& p, const RegimeChoices& choices) {
    session::Session& s = session_;
    // Used without a null check below, because AGoExecute() has already returned when there is no
    // current point.
    const data::TestPoint* point = s.Points.Current();
    switch (choices.Regim) {
    case Regime::MeterError:
        if (!started_) {
            StartFirstMeterErrorPoint(p);
        } else {
            s.ResetCurrentPointResults();
            RunTransition(p);
        }
        break;
    case Regime::ConverterError:
    case Regime::Calibrator: {
        const bool converter = choices.Regim == Regime::ConverterError;
        // These two regimes accept ordinary error points alone. In a running test the row goes
        // back to the point left before, where the measurement continues; before a start there is
        // nothing to return to, and the panels are just unlocked.
        if (point->PMode != PointKind::Error) {
            s.ui().showMessage(
                converter ? QStringLiteral("В режиме измерения погрешности преобразователя не "
                                           "возможно проведение дополнительных тестов!")
                          : QStringLiteral("В режиме калибратора мощности не возможно "
                                           "проведение дополнительных тестов!"));
            if (started_) {
                rows_.moveTo(savedIndex_);
                s.AGo.SetEnabled(false);
                UpdateNavigation();
            } else {
                UnlockParameterPanels();
            }
            return;
        }
        if (!started_) {
            const bool ok = converter ? first_.StartConverterError(p) : first_.StartCalibrator(p);
            if (ok) {
                clocks_.StartGlobalTime();
                LockRegimeChoice();
                MarkStarted();
                s.LayoutGridTestLarge();
                s.ClearPointTable();
                s.ResetAllResults();
            }
        } else {
            s.ResetCurrentPointResults();
            if (converter)
                NextConverterStep(p);
            else
                NextCalibratorStep(p);
        }
        break;
    }
    default:
        return;
    }
    LockCalibratorPanels();
}

void RunControl::GoAutoVerification(const PointParameters& p, const RegimeChoices& choices) {
    session::Session& s = session_;
    switch (choices.Regim) {
    case Regime::MeterError:
        if (!started_) {
            // StopWindowSide() reads this flag when it decides whether to offer the report, so it
            // must not carry over from the previous test.
            s.setResultsShown(false);
            if (SkipEmptyPoint())
                return;
            StartFirstMeterErrorPoint(p);
        } else {
            if (SkipEmptyPoint())
                return;
            s.ResetCurrentPointResults();
            RunTransition(p);
            s.LayoutGridTestWithHeaders();
        }
        break;
    case Regime::ConverterError:
        if (!started_) {
            // The whole program is refused ahead of its first point, whereas adjustment refuses a
            // single additional test when it is reached.
            if (tdm_.hasAdditionalTests()) {
                s.ui().showMessage(QStringLiteral("В режиме измерения погрешности "
                                                  "преобразователя не должно быть "
                                                  "дополнительных тестов!"));
                return;
            }
            const data::TestPoint* point = s.Points.Current();
            if (point && point->PMode == PointKind::WarmUp) {
                // One measurement a second, or one every ten seconds (halves to even).
                const int seconds = s.warmUpSeconds();
                // With the one-second choice 45 s give 45 measurements. With the ten-second choice
                // 45 s give 4.5, rounded to 4, and 55 s give 5.5, rounded to 6.
                const int count =
                    choices.TimePreobr == 0 ? seconds : int(std::nearbyint(double(seconds) / 10));
                // Written before SkipEmptyPoint(), so a warm-up whose count rounds to 0, such as 5
                // s at the ten-second choice, is passed over like any other empty point.
                rows_.setCountMeasure(rows_.currentIndex(), count);
            }
            if (SkipEmptyPoint())
                return;
            // The parameters are read anew because the warm-up count may have changed after p was
            // taken.
            if (first_.StartConverterError(Parameters(choices))) {
                clocks_.StartGlobalTime();
                LockRegimeChoice();
                MarkStarted();
                s.LayoutGridTestLarge();
                s.ClearPointTable();
                s.ResetAllResults();
            }
        } else {
            if (SkipEmptyPoint())
                return;
            s.ResetCurrentPointResults();
            NextConverterStep(p);
        }
        break;
    default:
        return;
    }
    LockParameterPanels();
}

// Moves a running converter test to its new point. When next_ reports true, navigation is switched
// off and the result kind is cleared, so that results are not assigned to the old kind meanwhile;
// when it reports false, the operator may move on at once.
void RunControl::NextConverterStep(const PointParameters& p) {
    session::Session& s = session_;
    if (next_.NextConverterPoint(p)) {
        DisableNavigation();
        s.AGo.SetEnabled(false);
        s.setResultKind(ResultKind::None);
        // The key is encoded in cp1251, where Cyrillic and Latin letters of the same shape have
        // different codes, so it must be kept exactly as typed.
        link_.Enqueue({"mode", link::cp1251("ПHЧ")});
    } else {
        s.AGo.SetEnabled(false);
        UpdateNavigation();
    }
}

// Follows the pattern of NextConverterStep(), but adds no mode command of its own to the queue.
void RunControl::NextCalibratorStep(const PointParameters& p) {
    session::Session& s = session_;
    const bool changed = next_.NextCalibratorPoint(p);
    s.AGo.SetEnabled(false);
    if (changed) {
        DisableNavigation();
        s.setResultKind(ResultKind::None);
    } else {
        UpdateNavigation();
    }
}

// Takes a running test to the current point without a new start. The table row is found from the
// result kind in force, the kind of the new point and its current in percent; the matching step of
// next_ then does the work, and its answer d tells FinalStep() how to close.
void RunControl::RunTransition(const PointParameters& p) {
    session::Session& s = session_;
    const ResultKind r = s.ResultKind();
    const PointKind k = s.Points.Current()->PMode;
    // The row follows the result kind the previous point left; the readings asked below set it
    // to 0 and must not change the choice.
    const int row = TransitionRow(r, k, p.PercentI);
    const Transition t = TransitionOfRow(row);
    // In verification the transition decides about the readings, so they are asked for energy
    // points as well; in adjustment the kind of the new point decides.
    const bool countingProgram =
        t == Transition::NextCountingDevicePoint || t == Transition::NextEnergyPoint;
    if ((s.WorkingMode() == WorkingMode::Adjustment && k == PointKind::CountingDevice) ||
        (s.WorkingMode() == WorkingMode::AutoVerification && countingProgram))
        AskMeterReadings();

    bool d = false;
    switch (t) {
    case Transition::NextCountingDevicePoint:
        d = next_.NextCountingDevicePoint(p, s.Points.Rows(), s.Points.CurrentIndex());
        break;
    case Transition::ErrorToAdditionalTest:
        d = next_.ErrorToAdditionalTest(p);
        break;
    case Transition::StartAdditionalTest:
        link_.Transmit("?");
        // True for creep after creep or sensitivity after sensitivity; a creep point after a
        // sensitivity point gives false and counts as a different test.
        sameAdditionalTest_ = (r == ResultKind::Creep && k == PointKind::Creep) ||
                              (r == ResultKind::Sensitivity && k == PointKind::Sensitivity);
        d = next_.StartAdditionalTest(p, sameAdditionalTest_);
        break;
    case Transition::StartAdditionalTestAfterCounter:
        // After a counter the stand gets "=" as well, ahead of the step itself. The plain
        // additional test above sends "?" alone, and the plain return to error measurement sends
        // neither.
        link_.Transmit("?");
        link_.Transmit("=");
        d = next_.StartAdditionalTest(p, sameAdditionalTest_);
        break;
    case Transition::ReturnToErrorMeasurement:
        d = next_.ReturnToErrorMeasurement(p);
        break;
    case Transition::ReturnToErrorMeasurementAfterCounter:
        link_.Transmit("?");
        link_.Transmit("=");
        d = next_.ReturnToErrorMeasurement(p);
        break;
    case Transition::NextEnergyPoint:
        d = next_.NextEnergyPoint(p);
        break;
    case Transition::NextMeterErrorPoint:
        // Only what changed is sent; the stand stays in error measurement.
        next_.NextMeterErrorPoint(p);
        // With d false FinalStep() leaves the result kind alone and frees navigation at once.
        d = false;
        break;
    }
    FinalStep(d, k);
}

// Closes a transition. With d false the point is already in place and navigation follows its row
// number. With d true navigation stays off, the result kind is None, and the mode command is
// queued behind whatever the step has queued.
void RunControl::FinalStep(bool d, PointKind pointMode) {
    session::Session& s = session_;
    s.AGo.SetEnabled(false);
    if (!d) {
        UpdateNavigation();
        return;
    }
    DisableNavigation();
    s.setResultKind(ResultKind::None);
    // The choice goes by the percentage in the session's stand state and not by the point passed
    // in. 0 gives the first key and 0.5 the second; from 1 upwards a counting device point gives
    // "EL" and other points "CE". Zero has to be tested first because it is below 1 too.
    const double percentI = s.StandState.PercentI;
    const char* key = percentI == 0                            ? "CC1"
                      : percentI < 1                           ? "ЧC1"
                      : pointMode == PointKind::CountingDevice ? "EL"
                                                               : "CE";
    link_.Enqueue({"mode", link::cp1251(key)});
}

// StopWindowSide() comes first because it empties the queue, which must not take away anything the
// stop sequence puts there. The stopped signal goes out at once, while stopSequenceDone waits for
// the sequence to finish.
void RunControl::AStopExecute() {
    StopWindowSide();
    stop_.Start();
    window_.NotifyChanged();
    emit stopped();
}

void RunControl::Button2Click(const QString& command) {
    link_.Transmit(link::encodeCp1251(command));
}

void RunControl::Button1Click() {
    link_.Transmit("=");
}

void RunControl::StopLineLost() {
    // Read before StopWindowSide(), which switches AStop off. If the stop sequence alone is
    // running, the window side is already done and stopped has already been emitted, so both are
    // left out.
    const bool testRunning = session_.AStop.Enabled();
    if (!testRunning && !stop_.Running())
        return;
    if (testRunning) {
        StopWindowSide();
        emit stopped();
    }
    // The sequence is given up instead of being waited for, so the controls have to be restored
    // directly here and stopSequenceDone is not emitted by this method.
    stop_.Abandon();
    RestoreAfterStop();
}

// Puts the window and the session into the stopped state without waiting for the stand;
// RestoreAfterStop() does the rest later.
void RunControl::StopWindowSide() {
    session::Session& s = session_;
    const WorkingMode mode = s.WorkingMode();
    if (mode == WorkingMode::Adjustment || mode == WorkingMode::AutoVerification) {
        DisableNavigation();
        window_.BView.SetEnabled(true);
    }
    if ((s.RBMeasureCH.Checked() || s.RBMeasureP.Checked()) && s.ResultsShown())
        s.AReport.SetEnabled(true);
    // In manual mode one channel in use with at least one result row is enough for a report.
    if (mode == WorkingMode::Manual)
        for (int c = 1; c <= 3; ++c)
            if (s.Stend.inUse(c) && s.RXchan(c).RowCount() > 0)
                s.AReport.SetEnabled(true);

    clocks_.Reset();
    // AGo comes back once the stop sequence has sent ">".
    s.AGo.SetEnabled(false);
    s.AStop.SetEnabled(false);
    UnlockParameterPanels();
    s.ClearGridTest();

    s.setResultKind(ResultKind::None);
    link_.ClearQueue();
    link_.setBusy(false);
    // The next AGo is then handled as a first start and not as a transition.
    started_ = false;
}

void RunControl::StopSequenceFinished() {
    RestoreAfterStop();
    emit stopSequenceDone();
}

// Common end of a finished stop sequence and of a lost line. The regime and output choices stay
// locked until here, so they cannot change while the stop is still under way.
void RunControl::RestoreAfterStop() {
    session::Session& s = session_;
    s.AGo.SetEnabled(true);
    window_.RGReg.SetEnabled(true);
    window_.DBFregOut.SetEnabled(true);
    window_.PRGOut.SetEnabled(true);
    UnlockCalibratorPanels();
    window_.NotifyChanged();
}

// Has to run before the row moves and before AStop is switched off, as it reads the current point
// and reports only within a running journaled test.
void RunControl::LeaveCurrentPoint() {
    if (session_.AStop.Enabled() && session::IsJournaled(session_.WorkingMode()))
        if (const data::TestPoint* point = session_.Points.Current())
            emit pointFinished(point->PNumPoint1);
}

// The countdown is stopped first, so that its end cannot arrive for the point being left. The old
// row is kept in savedIndex_ before the move, for the case that AGoExecute() refuses the new
// point.
void RunControl::ANextExecute() {
    clocks_.StopCountdown();
    LeaveCurrentPoint();
    savedIndex_ = rows_.currentIndex();
    rows_.next();
    session_.AGo.SetEnabled(true);
    AGoExecute();
}

// Keeps the same order as ANextExecute(), for the same reasons, in the other direction.
void RunControl::APriorExecute() {
    clocks_.StopCountdown();
    LeaveCurrentPoint();
    savedIndex_ = rows_.currentIndex();
    rows_.prior();
    session_.AGo.SetEnabled(true);
    AGoExecute();
}

// Lets the operator pick a row freely and starts nothing itself. started_ stays true, so the AGo
// that follows makes a transition from the point just left and not a new start.
void RunControl::ASelectExecute() {
    session::Session& s = session_;
    clocks_.StopCountdown();
    s.AGo.SetEnabled(true);
    savedIndex_ = rows_.currentIndex();
    UnlockCalibratorPanels();
    s.APrior.SetEnabled(false);
    s.ANext.SetEnabled(false);
    link_.ClearQueue();
}

// Sets the navigation buttons by the number of the current point; without a point the number
// counts as 0 and APrior is off.
void RunControl::UpdateNavigation() {
    session::Session& s = session_;
    s.ASelect.SetEnabled(true);
    const data::TestPoint* point = s.Points.Current();
    const int number = point ? point->PNumPoint1 : 0;
    s.APrior.SetEnabled(number > 1);
    const std::optional<data::HandRow> hand = tdm_.hand();
    // With the warm-up row in the table one row more is not a point.
    const bool warmUp = hand && hand->PProgon && s.WorkingMode() == WorkingMode::AutoVerification;
    const int rows = s.Points.RowCount();
    // With 5 rows ANext is on up to number 4, and with the warm-up row among them up to number 3.
    s.ANext.SetEnabled(warmUp ? number <= rows - 2 : number <= rows - 1);
}

void RunControl::DisableNavigation() {
    session_.ASelect.SetEnabled(false);
    session_.APrior.SetEnabled(false);
    session_.ANext.SetEnabled(false);
}

void RunControl::FinishTest() {
    session::Session& s = session_;
    // A stand message that arrives after the end (a late "ERR8") finds nothing to finish.
    if (s.WorkingMode() != WorkingMode::AutoVerification || !s.AStop.Enabled())
        return;
    // Reported before the stop, because AStopExecute() switches AStop off and LeaveCurrentPoint()
    // would then stay silent. testFinished comes last, after stopped and after the message.
    LeaveCurrentPoint();
    AStopExecute();
    s.ui().showMessage(QStringLiteral("Тест завершен"), QStringLiteral("Информация"),
                       session::MessageIcon::Information);
    // The total time of the finished test stays in sight until the next start.
    s.LTimeDec.SetText(QStringLiteral("0:00"));
    emit testFinished();
}

// Sends the start of the current point again after a reset of the stand, leaving the row and the
// results so far as they are.
void RunControl::RestartAfterReset() {
    session::Session& s = session_;
    // A stopped test is not started again by a stand reset.
    if ((s.WorkingMode() != WorkingMode::Adjustment &&
         s.WorkingMode() != WorkingMode::AutoVerification) ||
        !s.AStop.Enabled() || !s.Points.Current())
        return;
    const RegimeChoices choices = Choices();
    if (!first_.StartMeterError(
            ReadProgramPointParameters(*s.Points.Current(), s.Stend, choices, s.WorkingMode())))
        return;
    // Changes nothing if the clock is still running, so the total time goes on across the reset.
    clocks_.StartGlobalTime();
    MarkStarted();
}

void RunControl::CountdownEnded() {
    session::Session& s = session_;
    // Only a warm-up moves on by the clock; the countdown of an additional test ends without any
    // action here.
    if (s.CurrentPointMode() != PointKind::WarmUp)
        return;
    if (s.ANext.Enabled())
        ANextExecute();
    else
        FinishTest();
}

void RunControl::LockRegimeChoice() {
    window_.RGReg.SetEnabled(false);
    window_.PRGOut.SetEnabled(false);
}

void RunControl::LockParameterPanels() {
    window_.PHMistakePR.SetEnabled(false);
    window_.PHMistakeCH.SetEnabled(false);
    // More than a matter of display: outside manual mode LongestResultSilenceMs() gives no limit
    // while this flag is false.
    session_.setTestRunning(true);
}

void RunControl::UnlockParameterPanels() {
    window_.PHMistakePR.SetEnabled(true);
    window_.PHMistakeCH.SetEnabled(true);
    session_.setTestRunning(false);
}

// PHMistakePR is switched by this pair of methods and by the parameter panel pair alike, so an
// unlock through either one frees it and clears the session's testRunning flag.
void RunControl::LockCalibratorPanels() {
    window_.PHMistakePR.SetEnabled(false);
    window_.PHKalib.SetEnabled(false);
    session_.setTestRunning(true);
}

void RunControl::UnlockCalibratorPanels() {
    window_.PHMistakePR.SetEnabled(true);
    window_.PHKalib.SetEnabled(true);
    session_.setTestRunning(false);
}

void RunControl::AskMeterReadings() {
    session_.AskMeterReadings(true);
}

} // namespace provixm::execution
