// provixm-run: runs a test program on the stand without a window.
#include "headlessrun.h"
#include "runoptions.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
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

    HeadlessRun run(*options, out, err, ::isatty(STDOUT_FILENO) != 0);
    QObject::connect(&run, &HeadlessRun::done, &app,
                     [](int status) { QCoreApplication::exit(status); });

    // Ctrl-C stops the test as the stop button would; a second one ends at once.
    int interrupts = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0) {
        notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [&] {
            char b = 0;
            [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &b, 1);
            if (++interrupts > 1)
                QCoreApplication::exit(130);
            else
                run.Stop();
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }

    QMetaObject::invokeMethod(&run, &HeadlessRun::Start, Qt::QueuedConnection);
    return app.exec();
}
