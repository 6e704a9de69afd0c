#pragma once

#include "core/execution/standcontroller.h"
#include "scriptedoperator.h"
#include "simulatorprocess.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace provixm::runner::test {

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

// A database in a temporary folder, the simulator on a pty and the whole program around them.
class E2eTest : public ::testing::Test {
protected:
    // Waits and pauses of the program and the simulator are 1/20 of their real length.
    static constexpr double kScale = 0.05;

    void SetUp() override;
    void TearDown() override;

    // Adds a test program with these points to the database (before Connect).
    void AddProgram(const QString& name, const std::vector<ProgramPoint>& points);
    // Starts the simulator with `simArgs`, opens the database and the port, resets the stand and
    // waits for its mode report.
    bool Connect(const QStringList& simArgs);
    // Runs the event loop until `done` holds; false after `ms` of real time.
    bool WaitUntil(const std::function<bool()>& done, int ms = 30000);
    // The operator's choices of the main window, then the working mode's start action.
    bool StartMode(int workingMode, const QString& program, std::array<bool, 3> places,
                   const QString& type = QStringLiteral("Альфа-1"));

    session::Session& S() { return c->Session(); }
    execution::RunControl& Run() { return c->Run(); }
    const session::PointRecord& Record(int point) { return S().PointResults[point]; }

    QTemporaryDir dir;
    QString db;
    testsupport::ScriptedOperator op;
    std::unique_ptr<testsupport::SimulatorProcess> sim;
    std::unique_ptr<execution::StandController> c;
    bool finished = false;
    bool stopDone = false;
};

} // namespace provixm::runner::test
