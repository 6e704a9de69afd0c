/*
 * Ties a session, a port and a stand link together and keeps a record of what crosses the line, so
 * that a test can wait for an event and then inspect it. The link's signals append to the shared
 * lists while a wait runs the event loop; the waits poll those lists or the link's own state.
 * After a failed wait, the tail of the same record becomes the failure text.
 */
#include "standconnection.h"

#include "core/link/cp1251.h"

#include <QTest>

namespace provixm::testsupport {

namespace {

// Printable bytes as they are, others as <hex>; Cyrillic texts decoded.
QString readable(const QByteArray& bytes) {
    QString out;
    for (char c : bytes) {
        // Plain char may be signed, and then no byte would ever compare as 0xc0 or above. Byte
        // 0x0d comes out as <0d>.
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f)
            out += QLatin1Char(c);
        else if (u >= 0xc0)
            out += link::decodeCp1251(QByteArray(1, c));
        else
            out += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

// comm is passed on before it is constructed, which works because only a reference is bound and
// comm is declared ahead of link.
StandConnection::StandConnection(double timeFactor) : StandConnection(timeFactor, comm) {
    comm.setStandDefaults();
}

StandConnection::StandConnection(double timeFactor, link::StandPort& port)
    : link(port, session.Time) {
    session.Time.factor = timeFactor;
    QObject::connect(&link, &link::StandLink::messageReceived,
                     [this](int type, const QByteArray& payload) {
                         received.append({type, payload});
                         events.append({false, type, payload});
                     });
    QObject::connect(&link, &link::StandLink::commandTransmitted,
                     [this](const QByteArray& bytes, const QByteArray&) {
                         transmitted.append(bytes);
                         events.append({true, 0, bytes});
                     });
    QObject::connect(&link, &link::StandLink::messageDropped, [this](int) { ++dropped; });
}

bool StandConnection::open(const QString& path) {
    return link.OpenPort(path);
}

bool StandConnection::waitFor(const std::function<bool()>& condition, int timeoutMs) {
    return QTest::qWaitFor(condition, timeoutMs);
}

bool StandConnection::waitIdle(int timeoutMs) {
    return waitFor([this] { return link.isIdle() && !link.isBusy(); }, timeoutMs);
}

// Each poll rescans from `from`, so the test may run several times on one message and should have
// no side effects.
int StandConnection::waitForMessage(
    const std::function<bool(int type, const QByteArray& payload)>& test, int from, int timeoutMs) {
    int found = -1;
    waitFor(
        [&] {
            for (int i = from; i < received.size() && found < 0; ++i)
                if (test(received[i].type, received[i].payload))
                    found = i;
            return found >= 0;
        },
        timeoutMs);
    return found;
}

std::string StandConnection::describe() {
    const link::CommandQueue& q = link.queue();
    QString out = QStringLiteral("current \"%1\" awaiting \"%2\", %3 queued, busy %4\n")
                      .arg(readable(q.CurrentCommand()), readable(q.AwaitedKey()))
                      .arg(q.entries().size())
                      .arg(link.isBusy());
    // The signed type lets a short record go negative before the clamp: 12 events give -28, so 0;
    // 55 events start at 15.
    const qsizetype first = std::max<qsizetype>(0, events.size() - 40);
    for (qsizetype i = first; i < events.size(); ++i) {
        const Event& e = events[i];
        out += e.sent ? QStringLiteral("> \"%1\"\n").arg(readable(e.bytes))
                      : QStringLiteral("< %1 \"%2\"\n").arg(e.type).arg(readable(e.bytes));
    }
    return out.toStdString();
}

} // namespace provixm::testsupport
