#include "core/labarchive/labforwarder.h"

#include "core/data/dbconnection.h"
#include "core/labarchive/localarchivereader.h"
#include "core/labarchive/pgsession.h"
#include "core/labarchive/sealforward.h"
#include "core/labarchive/serverbatch.h"
#include "core/labarchive/serverfailure.h"

#include <QElapsedTimer>
#include <algorithm>

namespace provixm::labarchive {

LabForwarder::LabForwarder(QSqlDatabase local, QSqlDatabase server)
    : local_(std::move(local)), server_(std::move(server)) {}

ForwardResult LabForwarder::Forward() {
    ForwardResult result;
    const QString stand = LabOutbox::StandIdentity(local_);
    const QList<OutboxEntry> queue = LabOutbox::Queued(local_);
    int done = 0;
    int size = 1;
    QString localError;
    // One batch, or one test of a refused batch: false when the round must stop.
    auto settle = [&](const QList<OutboxEntry>& batch, Outcome o, const QString& reason) {
        if (o == Outcome::Unreachable) {
            LabOutbox::NoteAttempt(local_, batch.front().id, reason, &localError);
            result.error = reason;
            return false;
        }
        if (o == Outcome::Refused) {
            LabOutbox::MarkFailed(local_, batch.front().id, reason, &localError);
            ++result.failed;
            ++done;
            return true;
        }
        // On the server but not marked here: the next round finds it there and marks it.
        if (!MarkSent(batch, &result))
            return false;
        done += int(batch.size());
        return true;
    };
    while (done < queue.size()) {
        const QList<OutboxEntry> batch = queue.mid(done, size);
        QElapsedTimer clock;
        clock.start();
        QString reason;
        const Outcome o = SendBatch(stand, batch, &reason);
        if (o != Outcome::Refused || batch.size() == 1) {
            if (!settle(batch, o, reason))
                break;
            const qint64 ms = clock.elapsed();
            if (ms > BatchBudgetMs)
                size = std::max(1, size / 2);
            else if (ms < BatchBudgetMs / 2)
                size = std::min(MaxBatchTests, size * 2);
            continue;
        }
        // The server refused something of the batch: one transaction per test finds what.
        bool go = true;
        for (const OutboxEntry& e : batch) {
            const QList<OutboxEntry> one{e};
            go = settle(one, SendBatch(stand, one, &reason), reason);
            if (!go)
                break;
        }
        if (!go)
            break;
    }
    result.queued = int(queue.size()) - done;
    return result;
}

bool LabForwarder::MarkSent(const QList<OutboxEntry>& batch, ForwardResult* result) {
    QString error;
    const bool marked = data::DbConnection::InTransaction(
        local_,
        [&] {
            for (const OutboxEntry& e : batch)
                if (!LabOutbox::MarkSent(local_, e.id, &error))
                    return false;
            return true;
        },
        &error);
    if (!marked) {
        result->error = error;
        return false;
    }
    result->sent += int(batch.size());
    if (onSent_)
        for (const OutboxEntry& e : batch)
            onSent_(e.measure);
    return true;
}

LabForwarder::Outcome LabForwarder::SendBatch(const QString& stand, const QList<OutboxEntry>& batch,
                                              QString* reason) {
    pg_conn* conn = PgSession::Handle(server_);
    if (!conn) {
        serverLost_ = true;
        *reason = QStringLiteral("the laboratory archive connection is not open");
        return Outcome::Unreachable;
    }
    PgSession server(conn);
    LocalArchiveReader local(local_);
    auto rollback = [&] {
        if (server.broken())
            return;
        try {
            server.Exec("ROLLBACK");
        } catch (const ServerFailure&) {
        }
    };
    try {
        server.Exec("BEGIN");
        ServerBatch writer(server, local, stand);
        std::vector<qint64> measures;
        for (const OutboxEntry& e : batch)
            measures.push_back(e.measure);
        const std::set<qint64> there = writer.Present(measures);
        QList<OutboxEntry> missing;
        for (const OutboxEntry& e : batch)
            if (!there.count(e.measure))
                missing << e;
        if (!missing.isEmpty())
            writer.Write(missing);
        SealForward(server, local_, stand).Send(measures);
        server.Exec("COMMIT");
        return Outcome::Sent;
    } catch (const ServerFailure& f) {
        rollback();
        *reason = f.text();
        // Another forwarder of this stand sent the test meanwhile: it is there once.
        if (f.duplicate() && batch.size() == 1)
            return Outcome::Sent;
        if (f.refusesTheTest())
            return Outcome::Refused;
        serverLost_ = true;
        return Outcome::Unreachable;
    } catch (const LocalFailure& f) {
        rollback();
        *reason = f.text();
        return Outcome::Refused;
    }
}

} // namespace provixm::labarchive
