#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace provixm::labarchive {

// The stand's side of forwarding its audit trail (TAuditEvent) to the laboratory archive: the
// events are sent in the order of their key, so the file only keeps the key of the last one the
// server acknowledged, in an added table (TLabAuditSent) made when the first is acknowledged.
// The trail's own rows are only read.
class AuditOutbox {
public:
    // The columns read for each event, in this order: its key first.
    static const QStringList& Columns();

    // The key of the last event acknowledged by the server; 0 before the first.
    static qint64 LastSent(QSqlDatabase& db);
    // How many events wait for the server: those after LastSent.
    static qint64 Waiting(QSqlDatabase& db);
    // Up to `limit` events after key `after`, in key order, each with its Columns().
    static bool Events(QSqlDatabase& db, qint64 after, int limit, QList<QVariantList>* events,
                       QString* error);
    // Records that the server holds every event up to key `last`; the mark never goes back.
    static bool MarkSent(QSqlDatabase& db, qint64 last, QString* error);
};

} // namespace provixm::labarchive
