// provixm-run: runs a test program on the stand without a window.
#include "core/execution/stopsignals.h"
#include "handrun.h"
#include "headlessrun.h"
#include "reports_render/runtimedir.h"
#include "runnerlogin.h"
#include "runoptions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstring>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Protocols are laid out with QtGui; PDF output needs no display, so the offscreen platform is
// used unless the environment chooses one.
bool wantsPdf(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--pdf") == 0 || std::strncmp(argv[i], "--pdf=", 6) == 0)
            return true;
    return false;
}

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
    if (!wantsPdf(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    provixm::reports_render::EnsureRuntimeDirectory();
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication& app = *application;
    QTextStream out(stdout);
    QTextStream err(stderr);
    using provixm::runner::HeadlessRun;
    using provixm::runner::RunOptions;

    QString error;
    const std::optional<RunOptions> options = RunOptions::Parse(app.arguments(), &error);
    if (!options) {
        if (!error.isEmpty())
            err << "provixm-run: " << error << "\n";
        err << RunOptions::Usage();
        return HeadlessRun::BadOptions;
    }
    // Once the database holds accounts, nothing runs before a login.
    if (!provixm::runner::RunnerLogin::Check(*options, err))
        return HeadlessRun::NotStarted;

    // A test program, or a manual measurement.
    std::unique_ptr<HeadlessRun> program;
    std::unique_ptr<provixm::runner::HandRun> hand;
    std::function<void()> start;
    std::function<void()> stop;
    std::function<void()> abort;
    auto exit = [](int status) { QCoreApplication::exit(status); };
    if (options->Manual) {
        hand = std::make_unique<provixm::runner::HandRun>(*options, out, err);
        QObject::connect(hand.get(), &provixm::runner::HandRun::done, &app, exit);
        start = [&] { hand->Start(); };
        stop = [&] { hand->Stop(); };
        abort = [&] { hand->Abort(); };
    } else {
        program = std::make_unique<HeadlessRun>(*options, out, err, ::isatty(STDOUT_FILENO) != 0);
        QObject::connect(program.get(), &HeadlessRun::done, &app, exit);
        start = [&] { program->Start(); };
        stop = [&] { program->Stop(); };
        abort = [&] { program->Abort(); };
    }

    // Ctrl-C, a termination, a hang-up or any other signal that would end the program stops the
    // test as the stop button would; a second one resets the stand at once and ends; a third ends
    // without waiting any more.
    int interrupts = 0;
    provixm::execution::WatchStopSignals(&app, [&] {
        ++interrupts;
        if (interrupts == 1)
            stop();
        else if (interrupts == 2)
            abort();
        else
            QCoreApplication::exit(provixm::runner::HeadlessRun::Interrupted);
    });

    QMetaObject::invokeMethod(&app, start, Qt::QueuedConnection);
    return app.exec();
}
