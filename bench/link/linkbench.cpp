// Timings of the stand link over a real pty: CPU of the idle link, turnaround from a reply to
// the next command, and the pacing of a long command. A peer thread plays the stand on the
// master side. Run by hand: provixm-bench-link [idle seconds]

#include "core/execution/messagerules.h"
#include "core/link/standlink.h"
#include "core/link/tmycomm.h"
#include "core/session/session.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace provixm;
using Clock = std::chrono::steady_clock;

namespace {

// Stands in for the operator without waiting for anyone: questions get no, and readings come back
// as they were.
class QuietOperator : public session::OperatorInterface {
public:
    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString&, session::MessageIcon) override {
        std::printf("operator message: %s\n", text.toUtf8().constData());
    }
    bool askYesNo(const QString&, const QString&, session::MessageIcon) override { return false; }
    std::optional<std::array<double, 3>> askReadings(const session::ReadingsRequest& r) override {
        return r.Previous;
    }
};

// The program's port with a time stamp on every byte written, to see the pacing as the link
// produced it (the peer's stamps add the peer thread's own scheduling).
class StampedPort : public link::StandPort {
public:
    // The inner port's signals are passed on as this object's own, because the link is connected
    // to the wrapper and would otherwise hear nothing. The inner port is held by reference and
    // must outlive this one.
    explicit StampedPort(link::StandPort& inner) : inner_(inner) {
        connect(&inner_, &StandPort::readyRead, this, &StandPort::readyRead);
        connect(&inner_, &StandPort::OnActivate, this, &StandPort::OnActivate);
        connect(&inner_, &StandPort::OnDeActivate, this, &StandPort::OnDeActivate);
    }
    QString ComNo() const override { return inner_.ComNo(); }
    void SetComNo(const QString& name) override { inner_.SetComNo(name); }
    bool Connected() const override { return inner_.Connected(); }
    void Open() override { inner_.Open(); }
    void Close() override { inner_.Close(); }
    void Flush() override { inner_.Flush(); }
    qint64 Write(const QByteArray& bytes) override {
        const qint64 n = inner_.Write(bytes);
        // Stamped after the inner write returns, once per call. The stamps therefore show gaps
        // between bytes as long as the link writes its bytes one at a time.
        writes.push_back(Clock::now());
        return n;
    }
    QByteArray readAll() override { return inner_.readAll(); }

    // Grows over the whole run; main empties it before each pacing run so that older stamps do not
    // count.
    std::vector<Clock::time_point> writes;

private:
    link::StandPort& inner_;
};

// The stand's side of the pty: every byte the link writes is stamped and handed to onByte,
// which may answer through reply().
class Peer {
public:
    explicit Peer(int master) : master_(master) {}
    // Destroying a std::thread that is still joinable ends the program, so the thread is stopped
    // and joined here at the latest.
    ~Peer() { stop(); }

    void start(std::function<void(Peer&, char, Clock::time_point)> onByte) {
        // Set before the thread starts and not changed while it runs, so the thread can read it
        // without a lock.
        onByte_ = std::move(onByte);
        running_ = true;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        // The thread sees the flag when its current poll ends, within about 50 ms if no byte
        // comes. A second call finds nothing to join and does no harm.
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }
    Clock::time_point reply(const QByteArray& bytes) {
        const ssize_t n = ::write(master_, bytes.constData(), size_t(bytes.size()));
        (void)n;
        return Clock::now();
    }

private:
    void run() {
        pollfd p{master_, POLLIN, 0};
        while (running_) {
            // The timeout lets the loop look at running_ even on a silent line; a timeout and a
            // poll error both lead back to that check.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            // One stamp serves the whole read: bytes that arrive together get the same time and
            // show a gap of 0.
            const auto now = Clock::now();
            for (ssize_t i = 0; i < n; ++i)
                onByte_(*this, buf[i], now);
        }
    }

    int master_;
    std::atomic<bool> running_{false};
    std::thread thread_;
    std::function<void(Peer&, char, Clock::time_point)> onByte_;
};

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// User and system time together. RUSAGE_SELF covers the whole process with the peer, RUSAGE_THREAD
// just the calling thread.
double cpuSeconds(int who = RUSAGE_SELF) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void runFor(int msec) {
    // A precise timer, because Qt's default coarse one may be off by several percent of the
    // interval.
    QTimer::singleShot(msec, Qt::PreciseTimer, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    // Rounds to the nearest index: of 200 values p = 0.5 takes 99.5 + 0.5 = index 100, and p = 1
    // takes index 199. An empty list gives 0.
    return v.empty() ? 0 : v[size_t(p * double(v.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    int master = -1, slave = -1;
    char name[256] = {};
    // The slave descriptor is kept open to the end although the link opens the device by name; on
    // Linux reads on the master fail while no slave side is open.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    QuietOperator ui;
    session::Session session(ui);
    link::TMyComm comm;
    comm.setStandDefaults();
    // The port wraps comm and the link uses the port, so the order of these declarations matters:
    // they are destroyed in reverse, users first.
    StampedPort port(comm);
    link::StandLink standLink(port, session.Time);
    execution::MessageRules rules(session, standLink);
    if (!standLink.OpenPort(QString::fromLocal8Bit(name))) {
        std::fprintf(stderr, "cannot open %s\n", name);
        return 1;
    }
    std::printf("link on %s\n", name);

    // 1. CPU of the connected, idle link.
    {
        Peer peer(master);
        // The callback does nothing, but the peer still reads and so empties the line of whatever
        // the link sends.
        peer.start([](Peer&, char, Clock::time_point) {});
        const double cpu0 = cpuSeconds();
        // This thread runs the event loop that serves the link; the peer's own wake-ups, about 20
        // a second, show up in the process figure alone.
        const double link0 = cpuSeconds(RUSAGE_THREAD);
        const auto t0 = Clock::now();
        runFor(idleSeconds * 1000);
        const double cpu = cpuSeconds() - cpu0;
        const double linkCpu = cpuSeconds(RUSAGE_THREAD) - link0;
        const double wall = ms(Clock::now() - t0) / 1000.0;
        std::printf("idle CPU over %.1f s: link thread %.4f s = %.3f %% of a core; whole process "
                    "with the peer %.4f s = %.3f %% (goal < 1 %%)\n",
                    wall, linkCpu, 100.0 * linkCpu / wall, cpu, 100.0 * cpu / wall);
        peer.stop();
    }

    // 2. Turnaround: the stand acknowledges each one-byte command 30 ms after it arrived (after
    // the link's 20 ms pacing); measured from the reply's 0 byte to the next command's byte.
    {
        constexpr int kCommands = 200;
        // Guards what the peer's thread writes and main reads once the commands are done.
        std::mutex m;
        std::vector<double> turnaround;
        Clock::time_point replied{};
        bool waiting = false;
        Peer peer(master);
        peer.start([&](Peer& p, char, Clock::time_point at) {
            std::lock_guard lock(m);
            // The first command follows no reply, so it yields no figure; that is why one command
            // more than kCommands is queued.
            if (waiting)
                turnaround.push_back(ms(at - replied));
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // The length is given explicitly because the reply ends in a 0 byte, which would be
            // dropped if the text were taken as a C string.
            replied = p.reply(QByteArray("8I\0", 3)); // decoded "T"
            waiting = true;
        });
        for (int i = 0; i < kCommands + 1; ++i)
            standLink.Enqueue({"A", "T"});
        QObject::connect(&standLink, &link::StandLink::idle, qApp, &QCoreApplication::quit);
        // An upper limit in case the link never falls idle. Normally 201 commands at 20 ms pacing
        // plus 30 ms of waiting take about 10 s.
        QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        // Without this a later idle signal would still quit the application and cut short the
        // loops of the next part.
        QObject::disconnect(&standLink, &link::StandLink::idle, qApp, nullptr);
        peer.stop();
        std::lock_guard lock(m);
        std::printf("turnaround over %zu replies: median %.3f ms, p90 %.3f ms, max %.3f ms "
                    "(goal: median < 2 ms)\n",
                    turnaround.size(), percentile(turnaround, 0.5), percentile(turnaround, 0.9),
                    percentile(turnaround, 1.0));
    }

    // 3. Pacing of a 100-byte command, three times.
    auto report = [](const char* what, const std::vector<Clock::time_point>& at) {
        std::vector<double> gaps;
        for (size_t i = 1; i < at.size(); ++i)
            gaps.push_back(ms(at[i] - at[i - 1]));
        // First stamp to last, so single late bytes that are made up for afterwards do not count
        // as drift. For 100 bytes the ideal is 99 * 20 = 1980 ms; a total of 1985 ms prints as
        // +5.0.
        const double total = at.size() > 1 ? ms(at.back() - at.front()) : 0;
        const auto inRange = std::count_if(gaps.begin(), gaps.end(),
                                           [](double g) { return g >= 20.0 && g <= 22.0; });
        std::printf("  %s: gaps min %.3f ms, median %.3f ms, max %.3f ms; %ld of %zu within "
                    "20-22 ms; %.1f ms for %zu gaps (drift %+.1f ms)\n",
                    what, percentile(gaps, 0), percentile(gaps, 0.5), percentile(gaps, 1.0),
                    long(inRange), gaps.size(), total, gaps.size(),
                    total - 20.0 * double(gaps.size()));
    };
    for (int run = 1; run <= 3; ++run) {
        std::mutex m;
        std::vector<Clock::time_point> arrivals;
        Peer peer(master);
        peer.start([&](Peer&, char, Clock::time_point at) {
            std::lock_guard lock(m);
            arrivals.push_back(at);
        });
        // Drops the stamps of the turnaround part or of the run before.
        port.writes.clear();
        standLink.Transmit(QByteArray(100, '7'));
        QObject::connect(&standLink, &link::StandLink::idle, qApp, &QCoreApplication::quit);
        QTimer::singleShot(10000, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        QObject::disconnect(&standLink, &link::StandLink::idle, qApp, nullptr);
        // The link is idle once it has written the last byte; this pause gives the peer time to
        // read it before its thread is stopped.
        runFor(100);
        peer.stop();
        std::lock_guard lock(m);
        std::printf("pacing of a 100-byte command, run %d:\n", run);
        report("written by the link", port.writes);
        report("read by the peer   ", arrivals);
    }

    // The link's port is closed first, while both ends of the pty still exist.
    comm.Close();
    ::close(slave);
    ::close(master);
    return 0;
}
