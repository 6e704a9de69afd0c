#include "core/labarchive/auditforward.h"

#include "core/labarchive/auditoutbox.h"
#include "core/labarchive/copytext.h"
#include "core/labarchive/localarchivereader.h"
#include "core/labarchive/pgsession.h"
#include "core/outbox/laboutbox.h"

#include <algorithm>

namespace provixm::labarchive {

namespace {

// The event's columns after its key, with their server types: the time as a moment, the rest
// as the texts the file keeps (the JSON of the changed columns unparsed, as written).
struct EventColumn {
    const char* name;
    const char* type;
};
const EventColumn kColumns[] = {{"PTime", "timestamptz"}, {"PUser", "text"},   {"POsUser", "text"},
                                {"PHost", "text"},        {"PAction", "text"}, {"PTable", "text"},
                                {"PKey", "text"},         {"PName", "text"},   {"PBefore", "text"},
                                {"PAfter", "text"}};

// The advisory lock class of the audit forwarding, one lock per stand within it.
constexpr int kAuditLock = 0x41756454; // "AudT"

} // namespace

QStringList AuditForward::SchemaStatements() {
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE IF NOT EXISTS \"TAuditEvent\" (\"PIndex\" "
                                 "bigserial PRIMARY KEY, \"PStand\" varchar(%1) NOT NULL, "
                                 "\"PLocalIndex\" bigint NOT NULL, \"PForwarded\" timestamptz NOT "
                                 "NULL DEFAULT now(), UNIQUE (\"PStand\", \"PLocalIndex\"))")
                      .arg(LabOutbox::StandLength);
    for (const EventColumn& c : kColumns)
        statements << QStringLiteral("ALTER TABLE \"TAuditEvent\" ADD COLUMN IF NOT EXISTS "
                                     "\"%1\" %2")
                          .arg(QLatin1String(c.name), QLatin1String(c.type));
    statements << QStringLiteral("CREATE INDEX IF NOT EXISTS \"TAuditEvent_PTime\" ON "
                                 "\"TAuditEvent\" (\"PTime\")");
    return statements;
}

bool AuditForward::ServerKeepsEvents() {
    return server_.exec("SELECT to_regclass('\"TAuditEvent\"') IS NOT NULL")[0][0] == "t";
}

AuditForward::Sent AuditForward::Send() {
    const QByteArray stand = stand_.toUtf8();
    // Two forwarders of one stand (the program and provixm-db) take turns here, so the second
    // sees what the first sent.
    server_.exec("SELECT pg_advisory_xact_lock($1::integer, hashtext($2))",
                 {QByteArray::number(kAuditLock), stand});
    const qint64 onServer = server_
                                .exec("SELECT coalesce(max(\"PLocalIndex\"), 0) FROM "
                                      "\"TAuditEvent\" WHERE \"PStand\" = $1",
                                      {stand})[0][0]
                                .toLongLong();
    Sent sent;
    sent.through = std::max(onServer, AuditOutbox::LastSent(local_));
    QList<QVariantList> events;
    QString error;
    if (!AuditOutbox::Events(local_, sent.through, BatchEvents, &events, &error))
        throw LocalFailure(error);
    if (events.isEmpty())
        return sent;
    CopyText rows;
    for (const QVariantList& event : events) {
        rows.addText(stand_);
        for (const QVariant& value : event)
            rows.addValue(value, false);
        rows.endRow();
    }
    // The columns as the rows were read, the event's key kept as the stand's own.
    QByteArray columns = "\"PStand\"";
    for (const QString& c : AuditOutbox::Columns())
        columns += ", \"" +
                   (c == QLatin1String("PIndex") ? QByteArray("PLocalIndex") : c.toLatin1()) + '"';
    server_.copyBegin("COPY \"TAuditEvent\" (" + columns + ") FROM STDIN");
    server_.copyPut(rows.rows());
    server_.copyEnd();
    sent.count = int(events.size());
    sent.through = events.back().front().toLongLong();
    return sent;
}

} // namespace provixm::labarchive
