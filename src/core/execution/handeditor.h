#pragma once

#include "core/session/controlstate.h"
#include "core/session/rgb.h"

#include <QObject>
#include <optional>

namespace provixm::data {
class TDM;
}
namespace provixm::session {
class Session;
}

namespace provixm::execution {

// What the test window and the main window's warm-up group do while the operator edits the
// fields bound to the manual parameters row THand: the controls write the row, then call the
// handler named after the original event or, for a step that many controls share, the step's
// own name; the handlers read and write the same row.
class HandEditor : public QObject {
    Q_OBJECT
public:
    HandEditor(session::Session& session, data::TDM& tdm, QObject* parent = nullptr);

    // The frequency edit of the manual panel, locked while "Внеш. синхр." is ticked.
    session::ControlState DBFreg{"DBFreg"};
    // Upper limit of the measuring time edit DBTimeS.
    int measuringTimeMaximum() const { return timeSMaximum_; }

    // Power factor typed into DBkm or load character chosen in DBLC: PLC and PAngle follow.
    // The window calls it only while DBkm or DBLC has the focus.
    void DBkmChange();
    // Angle typed into DBAngle: PKM and PLC follow. Called only while DBAngle has the focus.
    void DBAngleChange();
    // Background of both DBTok and DBPerTok.
    session::Rgb currentColour() const;
    // Background of DBPerIProg; nullopt leaves the colour as it is.
    std::optional<session::Rgb> warmupCurrentColour() const;
    // DBVoltageExit, shared by every field, phase box and check box of the manual and regime
    // panels when left or clicked: empty fields become 0, the row is posted.
    bool postManualFields();
    // "Внеш. синхр." of the manual panel clicked: ticked sets the frequency to 50 and locks it;
    // unticked unlocks it and leaves the value.
    void DBFregOutClick(bool checked);
    // Telemetry output chosen: in manual mode the measuring time limit follows and a longer time
    // is cut to it.
    void RGOutTelemClick(int choice);

signals:
    void timeSMaximumChanged(int maximum);

private:
    std::optional<double> field(const char* name) const;
    double imax() const;

    session::Session& session_;
    data::TDM& tdm_;
    int timeSMaximum_ = 1800;
};

} // namespace provixm::execution
