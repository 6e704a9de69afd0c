#pragma once

#include "core/session/regime.h"
#include "core/session/workingmode.h"

#include <QObject>
#include <optional>

namespace provixm::data {
class TDM;
}
namespace provixm::session {
class Session;
}

namespace provixm::execution {

class PointRows;
class TestWindowState;

// The three working-mode actions of the main window with their common start, and the test
// window's set-up routines and regime panel rules that prepare a test.
class ModeSetup : public QObject {
    Q_OBJECT
public:
    ModeSetup(session::Session& session, data::TDM& tdm, TestWindowState& window, PointRows& rows,
              QObject* parent = nullptr);

    // AHand, AAutoRegul and AAutoMistake; false when the common start refused (no place, no
    // meter type): the working mode and the test window are then unchanged.
    bool AHandExecute();
    bool AAutoRegulExecute();
    bool AAutoMistakeExecute();

    void SetupForAdjustment();
    void SetupForAutoVerification();
    void SetupForManual();

    // Shows the panel of the checked regime, the program grid's columns for it and the lowest
    // manual current percentage.
    void ShowRegimePanels();
    // Checks the regime button of this tag when it is enabled, otherwise the first enabled one
    // (RBPower .. RBEnergy), then ShowRegimePanels. False when the tag's button was not enabled.
    bool SelectRegime(std::optional<session::Regime> regime);

private:
    bool CommonStart();
    // The enabling rules shared by the three set-up routines.
    void SetupControls(session::WorkingMode mode);
    void LoadProgram();

    session::Session& session_;
    data::TDM& tdm_;
    TestWindowState& window_;
    PointRows& rows_;
};

} // namespace provixm::execution
