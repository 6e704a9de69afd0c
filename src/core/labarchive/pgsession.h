#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <vector>

struct pg_conn;

namespace provixm::labarchive {

// libpq on the connection an open QPSQL connection holds, for what Qt's driver does not offer:
// the COPY protocol. Login, TLS and password file stay the driver's (ServerAddress::Open); the
// statements here run on that same connection, so nothing of the driver may be active on it
// meanwhile. Every failure throws ServerFailure.
class PgSession {
public:
    using Row = std::vector<QByteArray>;

    // Null when `db` is not an open QPSQL connection.
    static pg_conn* handle(const QSqlDatabase& db);

    explicit PgSession(pg_conn* conn) : conn_(conn) {}

    // Runs `sql` with text parameters ($1, $2, ...; a null QByteArray is SQL NULL) and returns
    // the rows it yields as text.
    std::vector<Row> exec(const char* sql, const std::vector<QByteArray>& params = {});

    // COPY ... FROM STDIN: `Begin` starts it, `Put` sends text-format rows (libpq sends as its
    // buffer fills, so the server reads while more is composed), `End` ends it and waits for the
    // server's verdict on every row.
    void copyBegin(const QByteArray& sql);
    void copyPut(const QByteArray& rows);
    void copyEnd();
    // Abandons a COPY begun: the server discards its rows and the transaction fails.
    void copyAbort();

    // COPY ... TO STDOUT into memory.
    QByteArray copyOut(const QByteArray& sql);

    // The connection is gone: it must be closed and opened anew.
    bool broken() const;

private:
    [[noreturn]] void fail(const void* result) const;

    pg_conn* conn_;
};

} // namespace provixm::labarchive
