#pragma once

#include <QString>

namespace provixm::standsim {

// The simulator's end of the line: the master side of a new pseudo-terminal, or a serial
// device opened raw at the stand's 4800 bit/s, 8N1. Non-blocking.
class PtyPort {
public:
    PtyPort() = default;
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;
    ~PtyPort();

    bool openPty(QString* error);
    bool openDevice(const QString& path, QString* error);

    int fd() const { return fd_; }
    // The path the program opens: the pty's slave device, or the serial device.
    QString path() const { return path_; }

private:
    int fd_ = -1;
    int slaveKeeper_ = -1; // keeps the slave open, so the master never sees a hang-up
    QString path_;
};

} // namespace provixm::standsim
