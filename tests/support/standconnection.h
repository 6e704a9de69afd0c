#pragma once

#include "scriptedoperator.h"

#include "core/execution/messagerules.h"
#include "core/link/standlink.h"
#include "core/link/standport.h"
#include "core/link/tmycomm.h"
#include "core/session/session.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <string>

namespace provixm::testsupport {

// Generous waits: the suite runs on a shared machine; a pass never waits this long.
constexpr int kLongWaitMs = 20000;

// The program's side of the line: a session, a port and the real stand link on it with its
// message rules, with a record of what crossed the line in both directions. The port is the
// real serial one (the simulator on a pty) or one given (the simulator's stand in this process).
class StandConnection {
public:
    // timeFactor scales every wait of the link (session.Time). Over the serial port.
    explicit StandConnection(double timeFactor);
    // Over `port`, which outlives the connection.
    StandConnection(double timeFactor, link::StandPort& port);

    // OpenPort on the simulator's device, or on the given port under any name.
    bool open(const QString& path);

    // Until the link is idle: every queued command sent and every awaited key arrived.
    bool waitIdle(int timeoutMs = kLongWaitMs);
    // Until a message from index `from` on satisfies the test; its index, or -1.
    int waitForMessage(const std::function<bool(int type, const QByteArray& payload)>& test,
                       int from = 0, int timeoutMs = kLongWaitMs);
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = kLongWaitMs);

    // The current command, its key, the queue and the last messages, for a failure's text.
    std::string describe();

    struct Message {
        int type = 0;
        QByteArray payload; // decoded for types below 9
    };
    // What crossed the line, in order: commands going out and messages read.
    struct Event {
        bool sent = false;
        int type = 0;     // of a message
        QByteArray bytes; // a command's bytes on the line, or a message's payload
    };

    testsupport::ScriptedOperator ui;
    session::Session session{ui};
    link::TMyComm comm; // unused when a port was given
    link::StandLink link;
    execution::MessageRules rules{session, link};
    QList<Event> events;
    QList<Message> received;
    QList<QByteArray> transmitted; // the bytes of every command as they went on the line
    int dropped = 0;
};

} // namespace provixm::testsupport
