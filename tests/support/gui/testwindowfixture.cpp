/*
 * Runs the whole program against a simulated stand, either a separate process or a port object
 * inside the test. Both constructors end in Start, which stores the port name, builds the program
 * unshown, finds or makes the test window, and only then shows the main window and waits for the
 * connection. A test then enters a mode with StartMode and presses buttons by name.
 */
#include "testwindowfixture.h"

#include "screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace provixm::gui::test {

TestWindowFixture::TestWindowFixture(const QStringList& simArgs)
    : sim(std::make_unique<testsupport::SimulatorProcess>(
          QStringList{QStringLiteral("--time-scale"), QString::number(kScale)} + simArgs)) {
    if (sim->ok())
        Start(sim->path(), kScale);
}

TestWindowFixture::TestWindowFixture(const testsupport::SimulatedStandPort::Options& options)
    : stand(std::make_unique<testsupport::SimulatedStandPort>(options)) {
    // Has to be set before Start, which hands the port to the program as it is built.
    f.standPort = stand.get();
    Start(stand->ComNo(), kInProcessScale);
}

testsupport::SimulatedStandPort::Options
TestWindowFixture::InProcess(std::array<double, 3> errors, double pace, double settingsShift) {
    // The program runs at kInProcessScale itself, so pace sets the stand's speed against it: 1
    // keeps them equal, 2 doubles the stand's scale.
    testsupport::SimulatedStandPort::Options o;
    o.TimeScale = kInProcessScale * pace;
    // Shifted by one place: errors of 0.1, 0.2, 0.3 become 0, 0.1, 0.2, 0.3.
    o.Results.Errors = {0, errors[0], errors[1], errors[2]};
    o.Results.SettingsShift = settingsShift;
    return o;
}

QJsonObject TestWindowFixture::StandState() const {
    return stand ? stand->Menu().view().toJson() : sim->state();
}

void TestWindowFixture::Start(const QString& portName, double scale) {
    f.Store(QStringLiteral("confStend/ComNo"), portName);
    if (!f.Start(false))
        return;
    f.C().Session().Time.factor = scale;
    // The program's own test window when it makes one; else one made here as it would be.
    window = f.Main()->findChild<TFTest*>();
    if (!window) {
        own_ = std::make_unique<TFTest>(f.C(), f.Main());
        window = own_.get();
        QObject::connect(f.Main(), &TFMain::testWindowRequested, window, &TFTest::ShowForMode);
    }
    // The report window the close question opens is closed by the operator at once, so a test
    // that answers the question with yes goes on; a test that wants the window drives it itself.
    auto& hook = f.C().TestWindow().OpenReportWindow;
    // The earlier hook is copied into the new one, as a reference would make it call itself. The
    // timer is queued before open runs, so it can fire inside the dialog's own event loop.
    hook = [open = hook] {
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                if (dialog->objectName() == QLatin1String("FInitReport"))
                    dialog->reject();
        });
        if (open)
            open();
    };
    f.app->Show();
    ready_ = f.WaitShown() && f.connected &&
             QTest::qWaitFor([this] { return f.C().Session().AHand.Enabled(); }, 10000);
}

TestWindowFixture::~TestWindowFixture() {
    if (window && window->isVisible())
        window->close();
    // The window was built on the controller and main window of f, so it goes while f is still
    // whole.
    own_.reset();
}

bool TestWindowFixture::StartMode(session::WorkingMode mode, const QString& type,
                                  const QString& program, std::array<bool, 3> places) {
    if (!f.Pick("DBTipF", type) || !f.Pick("DBLTest", program))
        return false;
    auto* list = f.Find<QListWidget>("CBUseCh");
    for (int i = 0; i < 3; ++i)
        list->item(i)->setCheckState(places[i] ? Qt::Checked : Qt::Unchecked);
    const char* button = mode == session::WorkingMode::Manual       ? "SpeedButton1"
                         : mode == session::WorkingMode::Adjustment ? "SpeedButton2"
                                                                    : "SpeedButton3";
    f.Find<QToolButton>(button)->click();
    // An exposed window alone is not enough: the session must also have taken the mode asked for.
    return QTest::qWaitForWindowExposed(window) && S().WorkingMode() == mode;
}

void TestWindowFixture::Click(const char* name) {
    auto* button = window->findChild<QToolButton*>(QLatin1String(name));
    QVERIFY2(button, name);
    QVERIFY2(button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestWindowFixture::Shot(const QString& name) {
    Screenshot::saveFilled(*window, name);
}

} // namespace provixm::gui::test
