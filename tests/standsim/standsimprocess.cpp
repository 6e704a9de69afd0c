/*
 * Opens the simulator's pty as a raw terminal, types encoded commands into it and cuts the
 * incoming bytes into messages at each zero byte. The descriptor is non-blocking, so waiting is
 * done by poll against a deadline. buffer_ carries bytes between calls: read() takes one frame and
 * leaves the rest, waitFor() builds on read(), and readRaw() empties it. fd_ stays negative when
 * opening fails, so ok() has to be checked before typing.
 */
#include "standsimprocess.h"

#include "core/link/conversions.h"

#include <QElapsedTimer>
#include <QThread>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace provixm::standsim::test {

StandsimProcess::StandsimProcess(const QStringList& args) : sim_(args) {
    if (!sim_.ok())
        return;
    fd_ = ::open(sim_.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ >= 0) {
        termios tio{};
        tcgetattr(fd_, &tio);
        // Without raw mode the terminal layer would echo, hold input back until a line end and
        // translate control bytes.
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
    }
}

StandsimProcess::~StandsimProcess() {
    if (fd_ >= 0)
        ::close(fd_);
}

void StandsimProcess::type(const QByteArray& command, int paceMs) {
    for (char c : link::EncodeCommand(command)) {
        [[maybe_unused]] const ssize_t n = ::write(fd_, &c, 1);
        QThread::msleep(paceMs);
    }
}

QByteArray StandsimProcess::readRaw(int ms) {
    QByteArray all = buffer_;
    buffer_.clear();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, int(ms - t.elapsed())) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0)
            all.append(buf, int(n));
    }
    return all;
}

std::optional<WireMessage> StandsimProcess::read(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        const int end = buffer_.indexOf('\0');
        // The frame keeps its closing zero: "1K0" plus zero gives type 1 and the payload "K0" plus
        // zero.
        if (end >= 0) {
            const QByteArray frame = buffer_.left(end + 1);
            buffer_.remove(0, end + 1);
            WireMessage m;
            m.Type = frame.isEmpty() ? -1 : static_cast<unsigned char>(frame[0]) - '0';
            QByteArray payload = frame.mid(1);
            payload.replace('Y', QByteArray()); // as the program's reader does
            m.Text = m.Type < 9 ? link::DecodeIndicator(payload) : payload.left(payload.size() - 1);
            return m;
        }
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0)
            return std::nullopt;
        pollfd p{fd_, POLLIN, 0};
        // A timeout or an interrupted poll returns to the top, where the remaining time decides.
        if (poll(&p, 1, int(left)) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0)
            buffer_.append(buf, int(n));
    }
}

bool StandsimProcess::waitFor(const QByteArray& key, int timeoutMs, QList<WireMessage>* seen) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // Passes on only the time left, so unrelated messages cannot stretch the whole wait.
        const auto m = read(int(timeoutMs - t.elapsed()));
        if (!m)
            return false;
        if (seen)
            seen->append(*m);
        if (m->Text.contains(key))
            return true;
    }
    return false;
}

} // namespace provixm::standsim::test
