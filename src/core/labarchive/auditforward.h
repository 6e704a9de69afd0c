#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace provixm::labarchive {

class PgSession;

// Sends a stand's audit trail to the laboratory archive ("TAuditEvent" there: the stand
// identity, the stand's own key of the event as "PLocalIndex" and the event's columns as the
// file holds them), in key order, inside the caller's server transaction. What goes is what
// follows both the file's mark (AuditOutbox) and the last event of the stand on the server, so
// a repeat after a lost acknowledgement sends nothing twice; the unique stand and local key
// refuses a duplicate all the same. Server failures throw ServerFailure, local ones LocalFailure.
class AuditForward {
public:
    // Events per server transaction.
    static constexpr int BatchEvents = 1000;

    AuditForward(PgSession& server, QSqlDatabase local, QString stand)
        : server_(server), local_(std::move(local)), stand_(std::move(stand)) {}

    // Whether the server has been set up to keep audit events (schema version 3 on).
    bool ServerKeepsEvents();

    struct Sent {
        int count = 0;
        // The file's events up to this key are on the server now.
        qint64 through = 0;
    };
    // Sends up to BatchEvents events; waits for another forwarder of the same stand first.
    Sent Send();

    // The statements that create the server's table or add what an earlier one lacks.
    static QStringList SchemaStatements();

private:
    PgSession& server_;
    QSqlDatabase local_;
    QString stand_;
};

} // namespace provixm::labarchive
