#include "benchsupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sys/resource.h>

namespace provixm::bench {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    if (done())
        return true;
    // The loop sleeps between events: a spinning wait would take a core from the threads and
    // programs being measured.
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(1);
    loop.exec();
    return done();
}

void Report(const char* what, std::vector<double> ms, const char* goal) {
    if (ms.empty()) {
        std::printf("%-58s no runs\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    // The nearest rank: of 100 runs the 99th, of fewer the maximum itself.
    const size_t p99 = std::min(ms.size() - 1, size_t(std::ceil(0.99 * double(ms.size()))) - 1);
    std::printf("%-58s median %8.3f ms  p99 %8.3f ms  max %8.3f ms  (%zu runs)", what,
                ms[ms.size() / 2], ms[p99], ms.back(), ms.size());
    if (goal)
        std::printf("  goal: %s", goal);
    std::printf("\n");
}

} // namespace provixm::bench
