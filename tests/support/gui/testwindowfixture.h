#pragma once

#include "gui/execution/tftest.h"
#include "guifixture.h"
#include "simulatedstandport.h"
#include "simulatorprocess.h"

#include <QJsonObject>
#include <QTest>
#include <memory>

namespace provixm::gui::test {

// The program on a sample database with the simulator on a pty, or the simulator's stand in the
// test's own process, connected, with the test window shown whenever the main window asks for
// it. Waits and pauses of the program and the simulator run at 1/20 of their length over the
// pty, at 1/50 with the stand in this process, where no line carries the bytes.
class TestWindowFixture {
public:
    static constexpr double kScale = 0.05;
    static constexpr double kInProcessScale = 0.02;

    // simArgs: the simulator's options besides its time scale.
    explicit TestWindowFixture(const QStringList& simArgs);
    // The stand in this process with these options (its time scale as given), the program's
    // waits at kInProcessScale.
    explicit TestWindowFixture(const testsupport::SimulatedStandPort::Options& stand);
    ~TestWindowFixture();

    // The stand's options in this process as the simulator's would be with these: meter errors
    // per place 1 to 3 and the settings shift, its measuring periods at `pace` times the
    // program's scale.
    static testsupport::SimulatedStandPort::Options InProcess(std::array<double, 3> errors,
                                                             double pace = 1,
                                                             double settingsShift = 0);

    // Started, connected and the working modes enabled; false when any of it failed.
    bool Ready() const { return ready_; }

    // The operator's choices in the main window, then the mode's button on its tool bar.
    bool StartMode(session::WorkingMode mode, const QString& type, const QString& program,
                   std::array<bool, 3> places);

    template <typename W> W* Find(const char* name) const {
        return window->findChild<W*>(QLatin1String(name));
    }
    // Clicks the tool button of this name in the test window.
    void Click(const char* name);
    execution::StandController& C() { return f.C(); }
    session::Session& S() { return f.C().Session(); }
    // With PROVIXM_SCREENSHOTS naming a folder, the window as shown and filling the screen.
    void Shot(const QString& name);
    // The stand's state as the simulator's state file shows it, from either stand.
    QJsonObject StandState() const;

    // One of the two is there: the simulator on a pty, or the stand in this process.
    std::unique_ptr<testsupport::SimulatorProcess> sim;
    std::unique_ptr<testsupport::SimulatedStandPort> stand;
    GuiFixture f;
    TFTest* window = nullptr;

private:
    // Starts the program on the given port name, its waits at `scale`, and waits for the
    // stand's mode report.
    void Start(const QString& portName, double scale);

    std::unique_ptr<TFTest> own_;
    bool ready_ = false;
};

} // namespace provixm::gui::test
