/*
 * Sends the queued tests of the stand's file to the server in batches, then the audit events if no
 * error stopped the round. forward picks the batches, sendBatch writes each in one server
 * transaction, and its outcome is recorded in the local outbox. The server commits before the
 * local mark is made, so an interruption between them leads to a repeat that is recognised, not to
 * a lost test.
 */
#include "core/labarchive/labforwarder.h"

#include "core/data/dbconnection.h"
#include "core/labarchive/auditforward.h"
#include "core/labarchive/auditoutbox.h"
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

ForwardResult LabForwarder::forward() {
    ForwardResult result;
    const QString stand = LabOutbox::StandIdentity(local_);
    const QList<OutboxEntry> queue = LabOutbox::Queued(local_);
    int done = 0;
    int size = 1;
    QString localError;
    // One batch, or one test of a refused batch: false when the round must stop.
    auto settle = [&](const QList<OutboxEntry>& batch, Outcome o, const QString& reason) {
        // The attempt is noted on the first test only; the whole batch stays queued for a later
        // round.
        if (o == Outcome::Unreachable) {
            LabOutbox::NoteAttempt(local_, batch.front().id, reason, &localError);
            result.error = reason;
            return false;
        }
        // Reached only with a single test, so front() is the refused one. It counts as done, which
        // lets the tests behind it go on.
        if (o == Outcome::Refused) {
            LabOutbox::MarkFailed(local_, batch.front().id, reason, &localError);
            ++result.failed;
            ++done;
            return true;
        }
        // On the server but not marked here: the next round finds it there and marks it.
        if (!markSent(batch, &result))
            return false;
        done += int(batch.size());
        return true;
    };
    while (done < queue.size()) {
        const QList<OutboxEntry> batch = queue.mid(done, size);
        QElapsedTimer clock;
        clock.start();
        QString reason;
        const Outcome o = sendBatch(stand, batch, &reason);
        if (o != Outcome::Refused || batch.size() == 1) {
            if (!settle(batch, o, reason))
                break;
            // The batch size follows the time taken. Quick batches grow from 1 to 2 to 4, up to
            // MaxBatchTests, and a slow batch of 5 drops to 2. Between half the budget and the
            // full budget the size stays. The lower bound matters because 1 / 2 is 0, and an empty
            // batch would never advance the queue.
            const qint64 ms = clock.elapsed();
            if (ms > BatchBudgetMs)
                size = std::max(1, size / 2);
            else if (ms < BatchBudgetMs / 2)
                size = std::min(MaxBatchTests, size * 2);
            continue;
        }
        // The server refused something of the batch: one transaction per test finds what.
        bool go = true;
        // If the second of four tests is refused, the other three are still sent: sent grows by 3,
        // failed by 1 and done by 4.
        for (const OutboxEntry& e : batch) {
            const QList<OutboxEntry> one{e};
            go = settle(one, sendBatch(stand, one, &reason), reason);
            if (!go)
                break;
        }
        if (!go)
            break;
    }
    // Refused tests are in `done`, so this counts only those the round did not settle.
    result.queued = int(queue.size()) - done;
    if (result.error.isEmpty())
        forwardEvents(stand, &result);
    result.eventsWaiting = AuditOutbox::Waiting(local_);
    return result;
}

void LabForwarder::forwardEvents(const QString& stand, ForwardResult* result) {
    qint64 mark = AuditOutbox::LastSent(local_);
    while (AuditOutbox::Waiting(local_) > 0 && sendEvents(stand, result)) {
        // A batch that moved nothing on (the server holds none of the file's later events and
        // sent none) would only repeat itself.
        const qint64 now = AuditOutbox::LastSent(local_);
        if (now == mark)
            break;
        mark = now;
    }
}

bool LabForwarder::sendEvents(const QString& stand, ForwardResult* result) {
    pg_conn* conn = PgSession::handle(server_);
    if (!conn) {
        serverLost_ = true;
        result->error = QStringLiteral("the laboratory archive connection is not open");
        return false;
    }
    PgSession server(conn);
    AuditForward::Sent sent;
    try {
        AuditForward events(server, local_, stand);
        // Checked before BEGIN, so returning here leaves no transaction open.
        if (!events.ServerKeepsEvents()) {
            result->error = QStringLiteral("the laboratory archive keeps no audit events yet: "
                                           "upgrade it with provixm-db server-init");
            return false;
        }
        server.exec("BEGIN");
        sent = events.Send();
        server.exec("COMMIT");
    } catch (const ServerFailure& f) {
        // A failing rollback is swallowed so that the first failure stays the one reported.
        if (!server.broken()) {
            try {
                server.exec("ROLLBACK");
            } catch (const ServerFailure&) {
            }
        }
        result->error = f.text();
        // A refused event stays waiting with the rest: they go in order or not at all.
        if (!f.refusesTheTest())
            serverLost_ = true;
        return false;
    } catch (const LocalFailure& f) {
        try {
            server.exec("ROLLBACK");
        } catch (const ServerFailure&) {
        }
        result->error = f.text();
        return false;
    }
    // Committed but not marked: the next round finds them on the server and marks them.
    QString error;
    if (!AuditOutbox::MarkSent(local_, sent.through, &error)) {
        result->error = error;
        return false;
    }
    result->eventsSent += sent.count;
    return true;
}

bool LabForwarder::markSent(const QList<OutboxEntry>& batch, ForwardResult* result) {
    QString error;
    // The marks of a batch share one local transaction, and the first failure ends it. Counting
    // and onSent_ wait until it has succeeded, so no test is announced as sent while its mark is
    // still open.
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

LabForwarder::Outcome LabForwarder::sendBatch(const QString& stand, const QList<OutboxEntry>& batch,
                                              QString* reason) {
    pg_conn* conn = PgSession::handle(server_);
    if (!conn) {
        serverLost_ = true;
        *reason = QStringLiteral("the laboratory archive connection is not open");
        return Outcome::Unreachable;
    }
    PgSession server(conn);
    LocalArchiveReader local(local_);
    // Runs inside the catch blocks, so it must not throw and hide the original reason. On a broken
    // connection there is nothing to send it through.
    auto rollback = [&] {
        if (server.broken())
            return;
        try {
            server.exec("ROLLBACK");
        } catch (const ServerFailure&) {
        }
    };
    try {
        server.exec("BEGIN");
        ServerBatch writer(server, local, stand);
        std::vector<qint64> measures;
        for (const OutboxEntry& e : batch)
            measures.push_back(e.measure);
        // Tests already on the server, left from a round that committed but did not mark, are not
        // written twice. Seals are still sent for the whole batch, within the same transaction.
        const std::set<qint64> there = writer.Present(measures);
        QList<OutboxEntry> missing;
        for (const OutboxEntry& e : batch)
            if (!there.count(e.measure))
                missing << e;
        if (!missing.isEmpty())
            writer.Write(missing);
        SealForward(server, local_, stand).Send(measures);
        server.exec("COMMIT");
        return Outcome::Sent;
    } catch (const ServerFailure& f) {
        rollback();
        *reason = f.text();
        // Another forwarder of this stand sent the test meanwhile: it is there once.
        if (f.duplicate() && batch.size() == 1)
            return Outcome::Sent;
        if (f.refusesTheTest())
            return Outcome::Refused;
        // Failures that are not about the test itself count as a lost server, which stops the
        // round instead of failing tests one after another.
        serverLost_ = true;
        return Outcome::Unreachable;
    } catch (const LocalFailure& f) {
        rollback();
        *reason = f.text();
        // The stand's file could not be read, so the server is not held lost. A larger batch is
        // then retried test by test, and only the unreadable one is marked failed.
        return Outcome::Refused;
    }
}

} // namespace provixm::labarchive
