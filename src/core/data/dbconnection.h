#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

class QSqlError;

class QSqlQuery;

namespace provixm::data {

// Opens the shared database file the way every part of the system does: an existing file only
// (never created here), WAL journal so that the database program can write while we read, and a
// busy timeout so that two writers wait for each other instead of failing.
class DbConnection {
public:
    static constexpr int BusyTimeoutMs = 5000;

    // Adds and opens connection `name` on `file`. On failure the connection is removed and
    // `error` holds the engine's own message.
    // An empty file name is refused; an existing file that is not a database (no SQLite header,
    // such as an empty file) is refused before the engine could write to it.
    static bool Open(const QString& file, const QString& name, QString* error, bool create = false);
    // Opens `file` for reading only: nothing is written, the journal mode is left as it is, and
    // no -wal or -shm file is made when none is there.
    static bool OpenReadOnly(const QString& file, const QString& name, QString* error);
    static void Close(const QString& name);

    // The engine's part of an error, without the driver's wording.
    static QString EngineMessage(const QSqlError& e);
    // A failed query's engine message into `error` (when given); false, so a step can end with it.
    static bool QueryFailed(const QSqlQuery& q, QString* error);
    // Prepares `sql`, binds `binds` in order and runs it; false with the engine's message. The
    // query, positioned before its first row, goes to `out` when given.
    static bool Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                     QString* error, QSqlQuery* out = nullptr);

    // What is written in one step is written in one transaction: begin, the steps, commit. A
    // step that fails (it sets `error` itself) or a failed begin or commit leaves nothing
    // written; begin and commit failures give the engine's message.
    static bool InTransaction(QSqlDatabase& db, const std::function<bool()>& steps, QString* error);
};

} // namespace provixm::data
