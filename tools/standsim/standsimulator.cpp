/*
 * Runs a simulated measuring stand on a pty or a serial device, driven by the Qt event loop.
 * Incoming bytes go to the menu one at a time; its messages are framed, pass the scenario's line
 * faults and wait in outBuf_ until flush() gets them written. start() must succeed first, since it
 * opens the port and creates the notifiers that the reading and writing code uses. A single-shot
 * timer asks the menu for the results of each measuring period, and the menu's epoch tells when
 * that period has to begin anew.
 */
#include "standsimulator.h"

#include "displaycode.h"

#include "core/link/conversions.h"
#include "core/link/cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace provixm::standsim {

namespace {

// Output waiting for a reader that does not read is capped; the oldest bytes go first.
constexpr int kMaxPending = 64 * 1024;

} // namespace

// The line faults draw from their own generator, seeded from the results seed, so turning garble
// or drop on does not use up numbers of results_.
StandSimulator::StandSimulator(const Options& options, QObject* parent)
    : QObject(parent), options_(options), results_(options.Results),
      menu_(options.ModeByte, results_), lineRng_(options.Results.Seed ^ 0x5eedULL) {
    resultTimer_.setSingleShot(true);
    connect(&resultTimer_, &QTimer::timeout, this, &StandSimulator::onResultTimer);
}

StandSimulator::~StandSimulator() {
    // Only a link that start() made itself is removed; a path it failed to claim stays untouched.
    if (linked_)
        QFile::remove(options_.Link);
}

bool StandSimulator::start(QString* error) {
    const bool opened =
        options_.Device.isEmpty() ? port_.openPty(error) : port_.openDevice(options_.Device, error);
    if (!opened)
        return false;
    if (!options_.Link.isEmpty() && options_.Device.isEmpty()) {
        const QFileInfo old(options_.Link);
        // A symlink left at this path, even a dangling one, would make QFile::link() fail. A
        // regular file is not removed, so start() then reports an error.
        if (old.isSymLink())
            QFile::remove(options_.Link);
        if (!QFile::link(port_.path(), options_.Link)) {
            *error = QStringLiteral("cannot make the link %1").arg(options_.Link);
            return false;
        }
        linked_ = true;
    }
    readNotifier_ = std::make_unique<QSocketNotifier>(port_.fd(), QSocketNotifier::Read);
    connect(readNotifier_.get(), &QSocketNotifier::activated, this, &StandSimulator::onReadable);
    writeNotifier_ = std::make_unique<QSocketNotifier>(port_.fd(), QSocketNotifier::Write);
    // A line with room is writable nearly all the time, so this notifier would fire without pause;
    // flush() enables it only while bytes are left over.
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_.get(), &QSocketNotifier::activated, this, &StandSimulator::onWritable);
    clock_.start();
    // Each action is captured by value and timed in real milliseconds from here; TimeScale does
    // not stretch AtMs.
    for (const ScenarioAction& a : options_.Script)
        QTimer::singleShot(int(a.AtMs), this, [this, a] { runAction(a); });
    writeState();
    return true;
}

void StandSimulator::onReadable() {
    char buf[512];
    QList<StandMessage> out;
    // Reads until the line has no more, so the descriptor has to be non-blocking. The answers to
    // all bytes of the burst collect in out and are sent together.
    for (;;) {
        const ssize_t n = ::read(port_.fd(), buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                const auto b = static_cast<unsigned char>(buf[i]);
                if (options_.Verbose)
                    fprintf(stderr, "standsim < 0x%02x %c\n", b, b >= 0x20 && b < 0x7f ? b : '.');
                menu_.feed(b, out);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EIO) {
            // Nobody holds the line: wait for the next write instead of spinning on the hang-up.
            readNotifier_->setEnabled(false);
            QTimer::singleShot(50, this, [this] { readNotifier_->setEnabled(true); });
        }
        break;
    }
    // The state goes to its file before the answer, so whoever got the answer reads the state
    // that answer stands for.
    writeState();
    send(out);
    armResultTimer(false);
}

void StandSimulator::onWritable() {
    flush();
}

void StandSimulator::onResultTimer() {
    QList<StandMessage> out;
    menu_.tick(out);
    writeState();
    send(out);
    // The single-shot timer has just expired and the epoch may be unchanged, so the next period is
    // forced to start.
    armResultTimer(true);
}

// Starts the measuring period afresh when the menu restarted a measurement; stops it when
// nothing is measured.
void StandSimulator::armResultTimer(bool restart) {
    const int period = menu_.periodMs();
    if (period <= 0) {
        resultTimer_.stop();
        armedEpoch_ = menu_.epoch();
        return;
    }
    // Keys that leave the measurement running must not postpone its results, so an active timer
    // keeps its deadline while the epoch is the same.
    if (!restart && resultTimer_.isActive() && armedEpoch_ == menu_.epoch())
        return;
    armedEpoch_ = menu_.epoch();
    const double scaled = period * options_.TimeScale;
    // A small TimeScale can round to zero: 1000 ms at 0.0001 gives 0.1, then 0, which is raised to
    // 1 ms.
    resultTimer_.start(std::max(1, int(std::lround(scaled))));
}

void StandSimulator::runAction(const ScenarioAction& a) {
    using K = ScenarioAction::Kind;
    switch (a.What) {
    case K::Silent:
        silent_ = true;
        break;
    case K::Talk:
        silent_ = false;
        break;
    case K::Garble:
        garble_ = a.Probability;
        break;
    case K::Drop:
        drop_ = a.Probability;
        break;
    case K::Send:
        send({{a.Type, a.Bytes}});
        break;
    // Raw bytes go out without a frame but still pass through garble and drop.
    case K::Raw:
        if (!silent_)
            writeBytes(a.Bytes);
        break;
    case K::Error: {
        QList<StandMessage> out;
        menu_.raiseError(a.Code, a.Channel, out);
        send(out);
        break;
    }
    case K::Reset: {
        QList<StandMessage> out;
        // Takes the same path as a typed reset key, including the state file and the timer.
        menu_.feed('>', out);
        writeState();
        send(out);
        armResultTimer(false);
        break;
    }
    }
}

void StandSimulator::send(const QList<StandMessage>& messages) {
    for (const StandMessage& m : messages) {
        if (options_.Verbose)
            fprintf(stderr, "standsim > %d \"%s\"%s\n", m.Type,
                    link::decodeCp1251(m.Text).toUtf8().constData(), silent_ ? " (silent)" : "");
        // While silent the menu still advances; its messages are discarded, not kept for later.
        if (silent_)
            continue;
        writeBytes(FrameMessage(m.Type, m.Text));
    }
}

// The line's faults of the scenario act on every byte that goes out.
void StandSimulator::writeBytes(QByteArray bytes) {
    if (garble_ > 0 || drop_ > 0) {
        std::uniform_real_distribution<double> u(0.0, 1.0);
        QByteArray faulty;
        for (char c : bytes) {
            // Drop is decided first, so a lost byte is never garbled as well.
            if (drop_ > 0 && u(lineRng_) < drop_)
                continue;
            if (garble_ > 0 && u(lineRng_) < garble_)
                c = char(1 + lineRng_() % 255); // any byte but the frame end
            faulty.append(c);
        }
        bytes = faulty;
    }
    outBuf_.append(bytes);
    if (outBuf_.size() > kMaxPending)
        outBuf_.remove(0, outBuf_.size() - kMaxPending);
    flush();
}

void StandSimulator::flush() {
    while (!outBuf_.isEmpty()) {
        const ssize_t n = ::write(port_.fd(), outBuf_.constData(), size_t(outBuf_.size()));
        if (n > 0) {
            // A write may take only part of the buffer; the rest moves to the front and is tried
            // again.
            outBuf_.remove(0, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    writeNotifier_->setEnabled(!outBuf_.isEmpty());
}

void StandSimulator::writeState() {
    if (options_.StateFile.isEmpty())
        return;
    const QByteArray json = QJsonDocument(menu_.view().toJson()).toJson(QJsonDocument::Indented);
    if (json == lastState_)
        return;
    // QSaveFile replaces the target only on commit, so a reader never sees half a state.
    // lastState_ changes only on success, so a failed write is tried again at the next call.
    QSaveFile f(options_.StateFile);
    if (f.open(QIODevice::WriteOnly) && f.write(json) == json.size() && f.commit())
        lastState_ = json;
}

} // namespace provixm::standsim
