#include "stopsignals.h"

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace provixm::execution {

namespace {

int signalPipe[2] = {-1, -1};

// Only a write is safe in a signal handler: the event loop reads the byte.
void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &b, 1);
}

} // namespace

std::vector<int> StopSignalNumbers() {
    // Every signal whose default action ends the process and that leaves it able to run on: the
    // terminal's keys, kill and its common names, timers and resource limits. The crash signals
    // (SEGV, BUS, FPE, ILL, ABRT, SYS) and a debugger's TRAP keep their default.
    std::vector<int> numbers = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO};
#ifdef SIGPWR
    numbers.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
    numbers.push_back(SIGSTKFLT);
#endif
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        numbers.push_back(s);
    return numbers;
}

bool WatchStopSignals(QObject* context, std::function<void()> handler) {
    std::signal(SIGPIPE, SIG_IGN);
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [handler] {
        char b = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &b, 1);
        handler();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : StopSignalNumbers())
        ::sigaction(s, &action, nullptr);
    return true;
}

} // namespace provixm::execution
