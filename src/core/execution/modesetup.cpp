/*
 * Prepares the session and the test window for a test in one of three working modes. Each action
 * runs the common start, sets the working mode, and then has a set-up routine enable the controls,
 * show the panels and settle the checked regime. The two program modes also load the point table,
 * while manual mode starts from the meter type's nominal values. The working mode must be set
 * before the set-up routine runs, because loading points and choosing grid columns read it back
 * from the session.
 */
#include "modesetup.h"

#include "core/data/tdm.h"
#include "core/execution/manualentry.h"
#include "core/execution/pointrows.h"
#include "core/execution/testwindowstate.h"
#include "core/session/session.h"

#include <array>

namespace provixm::execution {

using session::Regime;
using session::WorkingMode;

namespace {

// The position in this array is the regime number: SelectRegime indexes it with ToNumber(Regime),
// so another order would check the wrong button.
std::array<session::ControlState*, 5> regimeButtons(session::Session& s) {
    return {&s.RBPower, &s.RBMeasureCH, &s.RBMeasureP, &s.RBKalib, &s.RBEnergy};
}

} // namespace

ModeSetup::ModeSetup(session::Session& session, data::TDM& tdm, TestWindowState& window,
                     PointRows& rows, QObject* parent)
    : QObject(parent), session_(session), tdm_(tdm), window_(window), rows_(rows) {}

bool ModeSetup::CommonStart() {
    const auto& places = window_.CBUseCh();
    if (!places[0] && !places[1] && !places[2]) {
        session_.ui().showMessage(QStringLiteral("Нет выбранных каналов!"));
        return false;
    }
    // Empty warm-up fields are stored as 0; the row is posted before its values are used.
    data::HandRow::NormaliseWarmup(tdm_.ADOHand());
    const std::optional<data::HandRow> hand = tdm_.hand();
    if (hand)
        session_.setWarmUpSeconds(hand->PTimeSProgon);
    // Without a current meter type stend stays empty, and the answer of FillStend decides whether
    // the start goes on.
    const std::optional<data::TipRecord> tip = tdm_.currentTip();
    std::optional<session::TStend> stend;
    if (tip)
        stend = session::TStend::fromTip(*tip, places);
    return session_.FillStend(stend);
}

bool ModeSetup::AHandExecute() {
    if (!CommonStart())
        return false;
    // Set ahead of SetupForManual, since ShowRegimePanels asks the session for the mode before it
    // touches the program columns.
    session_.setWorkingMode(WorkingMode::Manual);
    SetupForManual();
    session_.ClearGridTest();
    // Every manual start begins with the meter type's nominal voltage and current.
    data::Dataset& hand = tdm_.ADOHand();
    if (hand.currentRow() >= 0) {
        hand.setValue(QStringLiteral("PVoltage"), session_.Stend.Unom);
        hand.setValue(QStringLiteral("PTok"), session_.Stend.Inom);
        tdm_.postHand();
    }
    session_.notifyChanged();
    return true;
}

bool ModeSetup::AAutoRegulExecute() {
    if (!CommonStart())
        return false;
    session_.setWorkingMode(WorkingMode::Adjustment);
    // The grid is cleared ahead of the set-up, in which LoadProgram builds the point table and
    // resets the results.
    session_.ClearGridTest();
    SetupForAdjustment();
    session_.notifyChanged();
    return true;
}

bool ModeSetup::AAutoMistakeExecute() {
    if (!CommonStart())
        return false;
    session_.setWorkingMode(WorkingMode::AutoVerification);
    session_.ClearGridTest();
    SetupForAutoVerification();
    session_.notifyChanged();
    return true;
}

// Reads the instrument from session_.Stend, so FillStend must have succeeded first. The regime
// buttons are only enabled or disabled here; SelectRegime afterwards moves the check mark off a
// button that is no longer enabled.
void ModeSetup::SetupControls(WorkingMode mode) {
    session::Session& s = session_;
    TestWindowState& w = window_;
    w.PTimeVisible = mode != WorkingMode::Manual;
    w.PNavigatorVisible = mode == WorkingMode::Adjustment;
    for (session::ControlState* a : {&s.AReport, &s.ASelect, &s.APrior, &s.ANext})
        a->SetEnabled(false);
    w.GBParamPreobrVisible = mode == WorkingMode::Manual;
    s.RBPower.SetEnabled(mode == WorkingMode::Manual);
    // Exactly one of these two buttons is enabled, and in automatic verification it is the only
    // regime button left.
    const bool meter = s.Stend.Instrument == 1;
    s.RBMeasureCH.SetEnabled(meter);
    s.RBMeasureP.SetEnabled(!meter);
    s.RBKalib.SetEnabled(mode != WorkingMode::AutoVerification);
    s.RBEnergy.SetEnabled(mode == WorkingMode::Manual);
    // Adjustment lets DBFictiveA follow DBFictive. Verification also unchecks it, so that a choice
    // made during adjustment does not carry over. Manual mode leaves it untouched.
    if (mode == WorkingMode::Adjustment) {
        s.DBFictiveA.SetEnabled(s.DBFictive.Enabled());
    } else if (mode == WorkingMode::AutoVerification) {
        s.DBFictiveA.SetChecked(false);
        s.DBFictiveA.SetEnabled(false);
    }
    if (mode != WorkingMode::Manual)
        w.ColumnPCountMeasure = mode == WorkingMode::AutoVerification;
    w.GBTimeVisible = mode == WorkingMode::Manual;
    w.PHandVisible = mode == WorkingMode::Manual;
    w.PMistakeVisible = mode != WorkingMode::Manual;
    if (mode != WorkingMode::Manual)
        w.GridTestVisible = true;
    // The manual counting output is offered in manual mode only.
    if (mode != WorkingMode::Manual && s.RGOutTelem() > 1)
        s.setRGOutTelem(1);
}

// The points must be loaded before reload copies them, and the result size is taken from the count
// after that copy: 12 points give 13 entries.
void ModeSetup::LoadProgram() {
    tdm_.LoadTestPoints(session_.WorkingMode() == session::WorkingMode::AutoVerification,
                        session_.WiringMode() == 1);
    rows_.reload();
    SelectRegime(session_.checkedRegime());
    session_.resizeResults(rows_.count() + 1);
    session_.BuildPointTable();
    session_.ResetAllResults();
    window_.NotifyChanged();
}

void ModeSetup::SetupForAdjustment() {
    window_.Caption.SetText(QStringLiteral("Режим регулировки"));
    SetupControls(WorkingMode::Adjustment);
    LoadProgram();
}

void ModeSetup::SetupForAutoVerification() {
    window_.Caption.SetText(QStringLiteral("Поверка"));
    SetupControls(WorkingMode::AutoVerification);
    LoadProgram();
}

void ModeSetup::SetupForManual() {
    window_.Caption.SetText(QStringLiteral("Ручной режим"));
    SetupControls(WorkingMode::Manual);
    SelectRegime(session_.checkedRegime());
    session_.resizeResults(1);
    window_.NotifyChanged();
}

// A missing regime gives tag -1, which matches no button, so the first enabled one is taken. With
// tag 0 in verification of an instrument 1, RBPower is disabled, the search stops at 1 and the
// answer is false.
bool ModeSetup::SelectRegime(std::optional<Regime> regime) {
    const auto buttons = regimeButtons(session_);
    const int tag = regime ? session::ToNumber(*regime) : -1;
    int chosen = -1;
    if (tag >= 0 && tag < 5 && buttons[tag]->Enabled())
        chosen = tag;
    for (int t = 0; t < 5 && chosen < 0; ++t)
        if (buttons[t]->Enabled())
            chosen = t;
    // Every button is set, so at most one stays checked. This has to precede ShowRegimePanels,
    // which asks the session for the checked regime.
    for (int t = 0; t < 5; ++t)
        buttons[t]->SetChecked(t == chosen);
    ShowRegimePanels();
    return chosen == tag;
}

void ModeSetup::ShowRegimePanels() {
    TestWindowState& w = window_;
    const std::optional<Regime> regime = session_.checkedRegime();
    w.RegimePanel = regime;
    w.RGTimePreobrVisible = regime == Regime::ConverterError;
    const WorkingMode mode = session_.WorkingMode();
    const bool program = mode == WorkingMode::Adjustment || mode == WorkingMode::AutoVerification;
    // In manual mode, and in the power and energy regimes, none of these branches applies and the
    // column flags keep their earlier values.
    if (program && regime == Regime::MeterError) {
        w.ColumnPTimeS = w.ColumnPMeasureMax = w.ColumnPMeasureMin = true;
    } else if (program && regime == Regime::ConverterError) {
        w.ColumnPTimeS = false;
        w.ColumnPMeasureMax = w.ColumnPMeasureMin = true;
    } else if (program && regime == Regime::Calibrator) {
        w.ColumnPTimeS = w.ColumnPMeasureMax = w.ColumnPMeasureMin = false;
    }
    // With no regime checked the minimum falls back to 1 and the manual row below is left alone.
    w.DBPerTokMinimum = regime ? PerTokMinimum(*regime) : 1;
    // A manual current below the regime's minimum is raised to it.
    data::Dataset& hand = tdm_.ADOHand();
    if (regime && hand.currentRow() >= 0 &&
        hand.value(QStringLiteral("PPerI")).toDouble() < w.DBPerTokMinimum) {
        hand.setValue(QStringLiteral("PPerI"), w.DBPerTokMinimum);
        tdm_.postHand();
    }
    w.NotifyChanged();
}

} // namespace provixm::execution
