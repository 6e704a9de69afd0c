/*
 * Opens the simulator's end of the line and sets it to raw mode, so that control bytes pass
 * unchanged. Either open function fills the descriptor and the path; on failure it sets the error
 * text and leaves open descriptors to the destructor.
 */
#include "ptyport.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace provixm::standsim {

namespace {

// Reads errno, so it must be called before any other library call can change it.
QString lastError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

bool makeRaw(int fd, bool setSpeed) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    // Only a real serial line needs a speed; the pty keeps its own.
    if (setSpeed) {
        cfsetispeed(&t, B4800);
        cfsetospeed(&t, B4800);
    }
    // With both at 0 a read returns at once with whatever has arrived.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

PtyPort::~PtyPort() {
    if (slaveKeeper_ >= 0)
        ::close(slaveKeeper_);
    if (fd_ >= 0)
        ::close(fd_);
}

bool PtyPort::openPty(QString* error) {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
        *error = lastError("posix_openpt");
        return false;
    }
    const char* name = ptsname(fd_);
    if (!name) {
        *error = lastError("ptsname");
        return false;
    }
    path_ = QString::fromLocal8Bit(name);
    slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slaveKeeper_ < 0 || !makeRaw(slaveKeeper_, false)) {
        *error = lastError("pty slave");
        return false;
    }
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool PtyPort::openDevice(const QString& path, QString* error) {
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0 || !makeRaw(fd_, true)) {
        *error = lastError("serial device");
        return false;
    }
    path_ = path;
    return true;
}

} // namespace provixm::standsim
