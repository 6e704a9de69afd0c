#pragma once

// Talks to a provixm-standsim (started by the shared launcher) over its pty as the program does:
// commands typed byte by byte, framed messages read back and decoded.

#include "simulatorprocess.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace provixm::standsim::test {

struct WireMessage {
    int Type = -1;
    QByteArray Text; // decoded for types 0..8, raw otherwise
};

class StandsimProcess {
public:
    explicit StandsimProcess(const QStringList& args);
    ~StandsimProcess();

    bool ok() const { return fd_ >= 0; }
    QString path() const { return sim_.path(); }
    // The stand's last state from its state file.
    QJsonObject state() const { return sim_.state(); }

    // Types the command after EncodeCommand, pausing `paceMs` after every byte.
    void type(const QByteArray& command, int paceMs = 2);
    // The next complete message, or none within the timeout.
    std::optional<WireMessage> read(int timeoutMs = 2000);
    // Reads messages until one contains the key; the messages read are kept in `seen`.
    bool waitFor(const QByteArray& key, int timeoutMs = 2000, QList<WireMessage>* seen = nullptr);
    // Every byte that arrives within the time, unframed.
    QByteArray readRaw(int ms);

private:
    testsupport::SimulatorProcess sim_;
    int fd_ = -1;
    QByteArray buffer_;
};

} // namespace provixm::standsim::test
