/*
 * Runs the forwarding rounds on the worker's thread. A round opens the stand's file if it is not
 * open yet, counts what waits there, and connects to the server only when there is something to
 * send. The local connection is then kept until the destructor, while the server connection and
 * the forwarder built on it are made together and dropped together once the connection is lost.
 * However a round ends, it reports through one roundDone.
 */
#include "core/labarchive/labforwardworker.h"

#include "core/data/dbconnection.h"
#include "core/labarchive/auditoutbox.h"
#include "core/outbox/laboutbox.h"

#include <QAtomicInt>
#include <QTimer>

namespace provixm::labarchive {

namespace {
// Qt keeps connections in one registry by name, so the running number stops two workers from
// taking over each other's connection. The first worker gets local-0 and server-1.
QString ConnectionName(const char* what) {
    static QAtomicInt counter;
    return QStringLiteral("provixm-labarchive-%1-%2")
        .arg(QLatin1String(what))
        .arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

LabForwardWorker::LabForwardWorker(QString localFile, ServerAddress server, int intervalMs)
    : localFile_(std::move(localFile)), server_(std::move(server)), intervalMs_(intervalMs),
      localName_(ConnectionName("local")), serverName_(ConnectionName("server")) {}

LabForwardWorker::~LabForwardWorker() {
    // The forwarder holds handles to both connections, so it has to go before either one is
    // closed; CloseServer sees to that.
    CloseServer();
    if (localOpen_)
        data::DbConnection::Close(localName_);
}

void LabForwardWorker::Start() {
    // The timer is made here and not in the constructor, because a QTimer must be started on the
    // thread it belongs to. A second call only restarts the interval; it does not connect Round
    // twice.
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, &LabForwardWorker::Round);
    }
    timer_->start(intervalMs_);
    Round();
}

bool LabForwardWorker::OpenLocal(QString* error) {
    if (localOpen_)
        return true;
    localOpen_ = data::DbConnection::Open(localFile_, localName_, error);
    if (localOpen_) {
        QSqlDatabase db = QSqlDatabase::database(localName_, false);
        // localOpen_ stays true only when the outbox tables are there as well. If creating them
        // fails, the connection is closed again and the next round starts from the beginning.
        localOpen_ = LabOutbox::Ensure(db, error);
        if (!localOpen_)
            data::DbConnection::Close(localName_);
    }
    return localOpen_;
}

bool LabForwardWorker::OpenServer(QString* error) {
    if (serverOpen_)
        return true;
    serverOpen_ = server_.Open(serverName_, error);
    // Needs the local connection registered already, which Round ensures by calling OpenLocal
    // first. The `false` asks Qt for the handle without opening the connection.
    if (serverOpen_)
        forwarder_ = std::make_unique<LabForwarder>(QSqlDatabase::database(localName_, false),
                                                    QSqlDatabase::database(serverName_, false));
    return serverOpen_;
}

void LabForwardWorker::CloseServer() {
    // Dropped first, since Qt expects no handle to a connection to be left when that connection is
    // removed.
    forwarder_.reset();
    if (serverOpen_)
        data::DbConnection::Close(serverName_);
    serverOpen_ = false;
}

void LabForwardWorker::Round() {
    ForwardResult result;
    QString error;
    if (!OpenLocal(&error)) {
        result.error = error;
        emit roundDone(result);
        return;
    }
    QSqlDatabase local = QSqlDatabase::database(localName_, false);
    // These counts also serve the report when the server cannot be reached: only the error is
    // added to them then.
    result.queued = LabOutbox::Count(local, OutboxState::Queued);
    result.eventsWaiting = AuditOutbox::Waiting(local);
    // Nothing to send, neither tests nor audit events: the server is not even asked.
    if (result.queued == 0 && result.eventsWaiting == 0) {
        emit roundDone(result);
        return;
    }
    // A connection kept from an earlier round may have been dropped by a server restart since:
    // then one fresh connection is tried at once instead of waiting for the next tick.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool fresh = !serverOpen_;
        if (!OpenServer(&error)) {
            result.error = error;
            break;
        }
        forwarder_->setOnSent([this](qint64 measure) { emit testSent(measure); });
        result = forwarder_->forward();
        const bool lost = forwarder_->serverLost();
        if (lost)
            CloseServer();
        // A second attempt is made only when a kept connection was lost before anything went out.
        // With `fresh` false and nothing sent, the loop opens a new connection; `fresh` is then
        // true and the loop ends whatever happens. After 3 tests sent it stops at once, because
        // another forward() would overwrite that result.
        if (!lost || fresh || result.sent > 0 || result.eventsSent > 0)
            break;
    }
    emit roundDone(result);
}

} // namespace provixm::labarchive
