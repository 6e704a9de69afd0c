/*
 * Runs statements and COPY transfers through libpq on the connection that Qt's QPSQL driver holds;
 * the connection is borrowed and not closed here. Sending rows takes copyBegin, then copyPut as
 * often as needed, then copyEnd or copyAbort, and until one of these two the connection accepts no
 * other statement. Failures go through fail, which turns libpq's result or connection message into
 * a ServerFailure.
 */
#include "core/labarchive/pgsession.h"

#include "core/labarchive/serverfailure.h"

#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>
#include <memory>

namespace provixm::labarchive {

namespace {

// Frees the result on every way out, including when fail throws. unique_ptr skips the call for a
// null result.
struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

QString Trimmed(const char* text) {
    return QString::fromUtf8(text ? text : "").trimmed();
}

} // namespace

pg_conn* PgSession::handle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // QPSQL hands out its libpq connection as a PGconn*, named after the struct behind it.
    const QVariant v = db.driver()->handle();
    // constData() is untyped, so the type name is checked before the cast: another driver's handle
    // would otherwise be taken for a PGconn.
    if (!v.isValid() ||
        (qstrcmp(v.typeName(), "PGconn*") != 0 && qstrcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(v.constData());
}

// The texts are copied into QStrings before the caller's Result frees them. An empty state means
// that no server error code was available.
void PgSession::fail(const void* result) const {
    const auto* r = static_cast<const PGresult*>(result);
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = r ? PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    // Without a server message the connection itself failed; libpq says how.
    throw ServerFailure(QString::fromLatin1(state ? state : ""),
                        primary ? Trimmed(primary) : Trimmed(PQerrorMessage(conn_)));
}

std::vector<PgSession::Row> PgSession::exec(const char* sql,
                                            const std::vector<QByteArray>& params) {
    std::vector<const char*> values;
    values.reserve(params.size());
    // The pointers refer into `params`, which outlives the call. An empty but non-null QByteArray
    // is sent as an empty string, not as NULL.
    for (const QByteArray& p : params)
        values.push_back(p.isNull() ? nullptr : p.constData());
    Result r(
        PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(r.get());
    std::vector<Row> rows(size_t(PQntuples(r.get())));
    const int columns = PQnfields(r.get());
    for (int i = 0; i < int(rows.size()); ++i)
        for (int c = 0; c < columns; ++c)
            rows[size_t(i)].push_back(
                PQgetisnull(r.get(), i, c)
                    ? QByteArray()
                    : QByteArray(PQgetvalue(r.get(), i, c), PQgetlength(r.get(), i, c)));
    return rows;
}

void PgSession::copyBegin(const QByteArray& sql) {
    Result r(PQexec(conn_, sql.constData()));
    if (!r || PQresultStatus(r.get()) != PGRES_COPY_IN)
        fail(r.get());
}

void PgSession::copyPut(const QByteArray& rows) {
    if (!rows.isEmpty() && PQputCopyData(conn_, rows.constData(), int(rows.size())) != 1)
        fail(nullptr);
}

void PgSession::copyEnd() {
    if (PQputCopyEnd(conn_, nullptr) != 1)
        fail(nullptr);
    // The verdict, then the end of the command; a failed COPY names the row it stopped at.
    Result r(PQgetResult(conn_));
    // libpq takes the next command only after PQgetResult has returned null, so the rest is
    // drained before a failure is thrown.
    while (Result more{PQgetResult(conn_)}) {
    }
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK)
        fail(r.get());
}

// Passing a message makes the server fail the COPY. Nothing is thrown here, so it can be called
// while another failure is being handled.
void PgSession::copyAbort() {
    if (PQputCopyEnd(conn_, "abandoned by the forwarder") == 1)
        while (Result more{PQgetResult(conn_)}) {
        }
}

QByteArray PgSession::copyOut(const QByteArray& sql) {
    Result r(PQexec(conn_, sql.constData()));
    if (!r || PQresultStatus(r.get()) != PGRES_COPY_OUT)
        fail(r.get());
    QByteArray out;
    char* buffer = nullptr;
    int n;
    // Each call allocates a buffer for one row. The loop ends with -1 when the data is complete
    // and -2 on an error.
    while ((n = PQgetCopyData(conn_, &buffer, 0)) > 0) {
        out.append(buffer, n);
        PQfreemem(buffer);
    }
    Result end(PQgetResult(conn_));
    while (Result more{PQgetResult(conn_)}) {
    }
    // Rows may have arrived before the server failed, so they are returned only once the command's
    // final status is good.
    if (n == -2 || !end || PQresultStatus(end.get()) != PGRES_COMMAND_OK)
        fail(end.get());
    return out;
}

// Reports the state libpq last noticed without asking the server, so a dropped connection shows
// only after a call on it has failed.
bool PgSession::broken() const {
    return PQstatus(conn_) != CONNECTION_OK;
}

} // namespace provixm::labarchive
