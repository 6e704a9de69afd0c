#include "modesetup.h"

#include "data/tdm.h"
#include "execution/manualentry.h"
#include "execution/pointrows.h"
#include "execution/testwindowstate.h"
#include "session/session.h"

#include <array>

namespace provixm::execution {

namespace {

std::array<session::ControlState*, 5> regimeButtons(session::Session& s) {
    return {&s.RBPower, &s.RBMeasureCH, &s.RBMeasureP, &s.RBKalib, &s.RBEnergy};
}

} // namespace

ModeSetup::ModeSetup(session::Session& session, data::TDM& tdm, TestWindowState& window,
                     PointRows& rows, QObject* parent)
    : QObject(parent), session_(session), tdm_(tdm), window_(window), rows_(rows) {}

bool ModeSetup::CommonStart() {
    const auto& places = window_.CBUseCh;
    if (!places[0] && !places[1] && !places[2]) {
        session_.ui().showMessage(QStringLiteral("Нет выбранных каналов!"));
        return false;
    }
    // Empty warm-up fields are stored as 0; the row is posted before its values are used.
    data::HandRow::NormaliseWarmup(tdm_.ADOHand());
    const std::optional<data::HandRow> hand = tdm_.Hand();
    if (hand)
        session_.WarmUpSeconds = hand->PTimeSProgon;
    const std::optional<data::TipRecord> tip = tdm_.CurrentTip();
    std::optional<session::TStend> stend;
    if (tip)
        stend = data::stendFromTipRecord(*tip, places);
    return session_.FillStend(stend);
}

bool ModeSetup::AHandExecute() {
    if (!CommonStart())
        return false;
    session_.WorkingMode = 3;
    SetupForManual();
    session_.ClearGridTest();
    // Every manual start begins with the meter type's nominal voltage and current.
    data::Dataset& hand = tdm_.ADOHand();
    if (hand.currentRow() >= 0) {
        hand.setValue(QStringLiteral("PVoltage"), session_.Stend.Unom);
        hand.setValue(QStringLiteral("PTok"), session_.Stend.Inom);
        tdm_.PostHand();
    }
    session_.NotifyChanged();
    return true;
}

bool ModeSetup::AAutoRegulExecute() {
    if (!CommonStart())
        return false;
    session_.WorkingMode = 1;
    session_.ClearGridTest();
    SetupForAdjustment();
    session_.NotifyChanged();
    return true;
}

bool ModeSetup::AAutoMistakeExecute() {
    if (!CommonStart())
        return false;
    session_.WorkingMode = 2;
    session_.ClearGridTest();
    SetupForAutoVerification();
    session_.NotifyChanged();
    return true;
}

void ModeSetup::SetupControls(int mode) {
    session::Session& s = session_;
    TestWindowState& w = window_;
    w.PTimeVisible = mode != 3;
    w.PNavigatorVisible = mode == 1;
    for (session::ControlState* a : {&s.AReport, &s.ASelect, &s.APrior, &s.ANext})
        a->SetEnabled(false);
    w.GBParamPreobrVisible = mode == 3;
    s.RBPower.SetEnabled(mode == 3);
    const bool meter = s.Stend.Instrument == 1;
    s.RBMeasureCH.SetEnabled(meter);
    s.RBMeasureP.SetEnabled(!meter);
    s.RBKalib.SetEnabled(mode != 2);
    s.RBEnergy.SetEnabled(mode == 3);
    if (mode == 1) {
        s.DBFictiveA.SetEnabled(s.DBFictive.Enabled());
    } else if (mode == 2) {
        s.DBFictiveA.SetChecked(false);
        s.DBFictiveA.SetEnabled(false);
    }
    if (mode != 3)
        w.ColumnPCountMeasure = mode == 2;
    w.GBTimeVisible = mode == 3;
    w.PHandVisible = mode == 3;
    w.PMistakeVisible = mode != 3;
    if (mode != 3)
        w.GridTestVisible = true;
    // The manual counting output is offered in manual mode only.
    if (mode != 3 && s.RGOutTelem > 1)
        s.RGOutTelem = 1;
}

void ModeSetup::LoadProgram() {
    tdm_.LoadTestPoints(session_.WorkingMode, session_.WiringMode == 1);
    rows_.Reload();
    SelectRegime(session_.CheckedRegime());
    session_.ResizeResults(rows_.Count() + 1);
    session_.BuildPointTable();
    session_.ResetAllResults();
    window_.NotifyChanged();
}

void ModeSetup::SetupForAdjustment() {
    window_.Caption.SetText(QStringLiteral("Режим регулировки"));
    SetupControls(1);
    LoadProgram();
}

void ModeSetup::SetupForAutoVerification() {
    window_.Caption.SetText(QStringLiteral("Поверка"));
    SetupControls(2);
    LoadProgram();
}

void ModeSetup::SetupForManual() {
    window_.Caption.SetText(QStringLiteral("Ручной режим"));
    SetupControls(3);
    SelectRegime(session_.CheckedRegime());
    session_.ResizeResults(1);
    window_.NotifyChanged();
}

bool ModeSetup::SelectRegime(int tag) {
    const auto buttons = regimeButtons(session_);
    int chosen = -1;
    if (tag >= 0 && tag < 5 && buttons[tag]->Enabled())
        chosen = tag;
    for (int t = 0; t < 5 && chosen < 0; ++t)
        if (buttons[t]->Enabled())
            chosen = t;
    for (int t = 0; t < 5; ++t)
        buttons[t]->SetChecked(t == chosen);
    ShowRegimePanels();
    return chosen == tag;
}

void ModeSetup::ShowRegimePanels() {
    TestWindowState& w = window_;
    const int regime = session_.CheckedRegime();
    w.RegimePanel = regime;
    w.RGTimePreobrVisible = regime == 2;
    const bool program = session_.WorkingMode == 1 || session_.WorkingMode == 2;
    switch (regime) {
    case 1:
        if (program)
            w.ColumnPTimeS = w.ColumnPMeasureMax = w.ColumnPMeasureMin = true;
        break;
    case 2:
        if (program) {
            w.ColumnPTimeS = false;
            w.ColumnPMeasureMax = w.ColumnPMeasureMin = true;
        }
        break;
    case 3:
        if (program)
            w.ColumnPTimeS = w.ColumnPMeasureMax = w.ColumnPMeasureMin = false;
        break;
    default:
        break;
    }
    w.DBPerTokMinimum = PerTokMinimum(Regime(regime));
    // A manual current below the regime's minimum is raised to it.
    data::Dataset& hand = tdm_.ADOHand();
    if (regime >= 0 && hand.currentRow() >= 0 &&
        hand.value(QStringLiteral("PPerI")).toDouble() < w.DBPerTokMinimum) {
        hand.setValue(QStringLiteral("PPerI"), w.DBPerTokMinimum);
        tdm_.PostHand();
    }
    w.NotifyChanged();
}

} // namespace provixm::execution
