/*
 * Turns one press of Start in manual mode into commands for the stand. While AStop is disabled the
 * press starts the regime's first program through `first_`; once it is enabled, the press sends
 * the changed parameters through `next_`. After a change the result kind stays None until the
 * stand acknowledges the mode key, so values measured at the old settings are not taken for the
 * new point. The manual row is remembered as sent only if something went out.
 */
#include "manualrun.h"

#include "core/data/tdm.h"
#include "core/execution/firstpointprograms.h"
#include "core/execution/handpending.h"
#include "core/execution/nextpointprograms.h"
#include "core/execution/runcontrol.h"
#include "core/execution/testwindowstate.h"
#include "core/link/cp1251.h"
#include "core/link/linkcontrol.h"
#include "core/session/session.h"

namespace provixm::execution {

using session::ResultKind;

ManualRun::ManualRun(session::Session& session, link::LinkControl& link, data::TDM& tdm,
                     TestWindowState& window, FirstPointPrograms& first, NextPointPrograms& next,
                     RunControl& run)
    : session_(session), link_(link), tdm_(tdm), window_(window), first_(first), next_(next),
      run_(run) {}

void ManualRun::Go(const RegimeChoices& choices, const PointParameters& p) {
    session::Session& s = session_;
    // A refused current leaves the stand and its remembered state as they were.
    if (RunControl::CurrentA(p) > RunControl::kCurrentLimitA) {
        s.ui().showMessage(QStringLiteral("Превышение допустимого тока 10А"));
        return;
    }
    // The error limits are taken over on each accepted press, even if no command follows; without
    // a manual row the previous ones stay.
    if (const std::optional<data::HandRow> hand = tdm_.hand()) {
        s.StandState.ErrorMax = hand->PDop;
        s.StandState.ErrorMin = hand->PDopMin;
    }
    const bool running = s.AStop.Enabled();
    // Set when the stand was given the manual values: none of them is pending any more.
    bool sent = false;
    // The caller's Start call is evaluated as the argument, so it has already run when this body
    // begins. A refused start therefore keeps the old chart, results and regime choice.
    auto begin = [&](bool ok) {
        if (!ok)
            return false;
        sent = true;
        run_.LockRegimeChoice();
        run_.MarkStarted();
        s.LayoutGridTestLarge();
        s.ClearChart();
        s.ResetAllResults();
        return true;
    };
    // MessageRules::ApplyModeKey() sets the result kind again when this key comes back, and in
    // manual mode asks for Go to be enabled. The key goes through cp1251 because that is how the
    // Cyrillic ones are compared there.
    auto awaitKey = [&](const char* key) {
        sent = true;
        s.AGo.SetEnabled(false);
        s.setResultKind(ResultKind::None);
        link_.Enqueue({"mode", link::cp1251(key)});
    };
    switch (choices.Regim) {
    case Regime::Power:
        if (!running) {
            if (begin(first_.StartPowerMeasurement(p)))
                s.ApplyChartMode();
        } else if (next_.NextPowerPoint(p)) {
            awaitKey("CP");
        }
        break;
    case Regime::MeterError:
        if (!running) {
            // Written out instead of using begin(), because the grid layout depends on the
            // telemetry choice.
            if (first_.StartMeterError(p)) {
                sent = true;
                run_.LockRegimeChoice();
                run_.MarkStarted();
                if (p.OutTelem == 2)
                    s.LayoutGridTestLarge();
                else
                    s.LayoutGridTestWithHeaders();
                s.ClearChart();
                s.ResetAllResults();
                s.ApplyChartMode();
                window_.PRGOut.SetEnabled(false);
            }
        } else {
            // The switch back from SCEI is queued ahead of the new point's commands.
            if (p.OutTelem == 2 && s.SceiActive())
                link_.Enqueue({":", "CEI"});
            // A refused point also drops what is already queued, including the "CEI" from just
            // above.
            if (next_.NextMeterErrorPoint(p))
                awaitKey("CE");
            else
                link_.ClearQueue();
        }
        break;
    case Regime::ConverterError:
        if (!running) {
            if (begin(first_.StartConverterError(p)))
                s.ApplyChartMode();
        } else if (next_.NextConverterPoint(p)) {
            awaitKey("ПHЧ");
        }
        break;
    case Regime::Calibrator:
        if (!running) {
            if (begin(first_.StartCalibrator(p)))
                s.ApplyChartMode();
        } else if (next_.NextCalibratorPoint(p)) {
            // The same waiting state as awaitKey() sets, but without queuing a mode key here.
            sent = true;
            s.AGo.SetEnabled(false);
            s.setResultKind(ResultKind::None);
        }
        break;
    case Regime::Energy:
        if (!running) {
            begin(first_.StartEnergyOutput(p));
        } else {
            // Queued before the new parameters, and only while counter results are being received.
            if (s.ResultKind() == ResultKind::Counter)
                link_.Enqueue({"=", "go"});
            next_.NextEnergyPoint(p);
            awaitKey("EL");
        }
        break;
    }
    // After a refused press the old snapshot stays, so the edited values still count as pending.
    if (sent)
        window_.HandSent = HandPending::Snapshot(tdm_.ADOHand());
    window_.NotifyChanged();
}

} // namespace provixm::execution
