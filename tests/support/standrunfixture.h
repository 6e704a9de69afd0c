#pragma once

#include "core/execution/standcontroller.h"
#include "scriptedoperator.h"
#include "simulatedstandport.h"
#include "simulatorprocess.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace provixm::testsupport {

// One point of a test program: all six phases on (none for a point without current), 50 Hz.
struct ProgramPoint {
    double perI = 100;
    int count = 2;
    int timeS = 5;
    int mode = 0;
    double max = 1;
    double min = -1;
    double km = 1;
    int lc = 0;
    int perU = 100;
    double energy = 0;
};

// A database in a temporary folder, a stand and the whole program around them: the simulator on a
// pty (where the line and the processes are tested), or the simulator's stand in the test's
// own process (the run itself is the point).
class StandRunFixture : public ::testing::Test {
protected:
    // Waits and pauses of the program and the simulator are 1/20 of their real length.
    static constexpr double kScale = 0.05;
    // With the stand in this process no line carries the bytes: waits run at 1/50 of their length.
    static constexpr double kInProcessScale = 0.02;

    void SetUp() override;
    void TearDown() override;

    // Adds a test program with these points to the database (before Connect).
    void AddProgram(const QString& name, const std::vector<ProgramPoint>& points);
    // Starts the simulator with `simArgs`, opens the database and the port, resets the stand and
    // waits for its mode report.
    bool Connect(const QStringList& simArgs);
    // The same with the stand in this process, its measuring periods at `stand.TimeScale` and the
    // program's waits at kInProcessScale.
    bool ConnectInProcess(const SimulatedStandPort::Options& stand);
    // The stand in this process at the program's pace (kInProcessScale), its meters erring so on
    // places 1 to 3 (%).
    static SimulatedStandPort::Options StandErring(std::array<double, 3> errors);
    // Runs the event loop until `done` holds; false after `ms` of real time.
    bool WaitUntil(const std::function<bool()>& done, int ms = 30000);
    // The operator's choices of the main window, then the working mode's start action.
    bool StartMode(int workingMode, const QString& program, std::array<bool, 3> places,
                   const QString& type = QStringLiteral("Альфа-1"));

    // The stand's settings and menu screen, as the simulator's state file shows them.
    QJsonObject StandState() const;

    session::Session& S() { return c->Session(); }
    execution::RunControl& Run() { return c->Run(); }
    const session::PointRecord& Record(int point) { return S().PointResults[point]; }

    QTemporaryDir dir;
    QString db;
    ScriptedOperator op;
    std::unique_ptr<SimulatorProcess> sim;
    std::unique_ptr<SimulatedStandPort> stand;
    std::unique_ptr<execution::StandController> c;
    bool finished = false;
    bool stopDone = false;

private:
    // The program around `c`: the database opened, the port opened and the stand reset.
    bool Open(const QString& portName, double timeScale);
};

} // namespace provixm::testsupport
