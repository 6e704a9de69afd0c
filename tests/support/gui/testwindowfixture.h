#pragma once

#include "gui/execution/tftest.h"
#include "guifixture.h"
#include "simulatorprocess.h"

#include <QTest>
#include <memory>

namespace provixm::gui::test {

// The program on a sample database with the simulator on a pty, connected, with the test window
// shown whenever the main window asks for it. Waits and pauses of the program and the simulator
// run at 1/20 of their length.
class TestWindowFixture {
public:
    static constexpr double kScale = 0.05;

    // simArgs: the simulator's options besides its time scale.
    explicit TestWindowFixture(const QStringList& simArgs);
    ~TestWindowFixture();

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

    testsupport::SimulatorProcess sim;
    GuiFixture f;
    TFTest* window = nullptr;

private:
    std::unique_ptr<TFTest> own_;
    bool ready_ = false;
};

} // namespace provixm::gui::test
