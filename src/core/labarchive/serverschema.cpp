/*
 * Builds the laboratory archive's PostgreSQL tables from one list of statements run in a single
 * transaction. Init walks Tables(), reads each table's columns from data::Schema and asks LinkOf
 * whether a column points at a parent: such a column becomes an indexed bigint foreign key, and
 * ColumnType gives the type of the others. The statements of ServerAddedTables, SealForward and
 * AuditForward follow, then the version row. When a statement fails, the whole run is rolled back
 * and the server keeps the schema it had.
 */
#include "core/labarchive/serverschema.h"

#include "core/labarchive/auditforward.h"
#include "core/labarchive/sealforward.h"
#include "core/labarchive/serveraddedtables.h"
#include "core/outbox/laboutbox.h"

#include <QSqlError>
#include <QSqlQuery>

namespace provixm::labarchive {

namespace {

// The parent of each archive table on the server and the column pointing at it.
struct Link {
    const char* table;
    const char* column;
    const char* parent;
};
// TMeasure has two parents and PSecIndex means a different parent in each table, so a lookup needs
// both the table and the column.
const Link kLinks[] = {{"TMeasure", "PPointerTip", "TTip"},
                       {"TMeasure", "PPointerTest", "TTest"},
                       {"TPositionCH", "PSecIndex", "TMeasure"},
                       {"TResult", "PSecIndex", "TPositionCH"}};

// Null means an ordinary column; otherwise the pointer is into kLinks and stays valid. For example
// TResult with PSecIndex gives TPositionCH.
const Link* LinkOf(const QString& table, const QString& column) {
    for (const Link& l : kLinks)
        if (table == QLatin1String(l.table) && column == QLatin1String(l.column))
            return &l;
    return nullptr;
}

// Serialises concurrent runs of Init from several stands.
constexpr qint64 kSchemaLock = 0x50726f76694d4c41; // "ProviMLA"

} // namespace

// Init creates the tables in this order, and REFERENCES needs its parent table to exist already:
// TMeasure must stay after TTip and TTest.
QStringList ServerSchema::Tables() {
    return {QStringLiteral("TTip"), QStringLiteral("TTest"), QStringLiteral("TMeasure"),
            QStringLiteral("TPositionCH"), QStringLiteral("TResult")};
}

QString ServerSchema::ColumnType(const data::ColumnDef& column) {
    using T = data::ColumnType;
    switch (column.type) {
    case T::AutoInc:
        return QStringLiteral("bigserial");
    // smallint ends at 32767, so an unsigned 16-bit value such as 40000 needs integer.
    case T::Integer:
    case T::Word:
        return QStringLiteral("integer");
    case T::Smallint:
        return QStringLiteral("smallint");
    case T::Boolean:
        return QStringLiteral("boolean");
    case T::Float:
        return QStringLiteral("double precision");
    case T::Text:
        return column.length > 0 ? QStringLiteral("varchar(%1)").arg(column.length)
                                 : QStringLiteral("text");
    case T::DateTime:
        // Without a time zone, so the server keeps the clock reading as given; PForwarded, which
        // the server sets itself, has one.
        return QStringLiteral("timestamp");
    }
    return {};
}

bool ServerSchema::Init(QSqlDatabase& db, QString* error) {
    // The order counts: SET LOCAL and the advisory lock last only for the transaction begun below,
    // and the lock must precede the first CREATE, since two simultaneous CREATE TABLE IF NOT
    // EXISTS runs can still collide.
    QStringList statements;
    // The server's notes on what exists already are of no interest on a repeated run.
    statements << QStringLiteral("SET LOCAL client_min_messages = warning")
               << QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLock)
               << QStringLiteral("CREATE TABLE IF NOT EXISTS \"TLabSchema\" (\"PVersion\" "
                                 "integer NOT NULL)");
    for (const QString& table : Tables()) {
        const data::TableDef* def = data::Schema::Table(table);
        QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (\"PIndex\" bigserial "
                                        "PRIMARY KEY, \"PStand\" varchar(%2) NOT NULL, "
                                        "\"PLocalIndex\" integer")
                             .arg(table)
                             .arg(LabOutbox::StandLength);
        // A test is on the server once per stand: a repeat after a lost acknowledgement is seen.
        if (table == QLatin1String("TMeasure"))
            create += QStringLiteral(" NOT NULL, \"PForwarded\" timestamptz NOT NULL DEFAULT "
                                     "now(), UNIQUE (\"PStand\", \"PLocalIndex\")");
        statements << create + QLatin1Char(')');
        for (const data::ColumnDef& c : def->columns) {
            const QString column = QLatin1String(c.name);
            // The server numbers rows with its own PIndex, so the file's counter gets no column;
            // the stand's key goes to PLocalIndex.
            if (c.type == data::ColumnType::AutoInc)
                continue;
            if (const Link* link = LinkOf(table, column)) {
                // Deleting a parent row deletes everything below it: a TTest row takes its
                // TMeasure, TPositionCH and TResult rows along.
                statements << QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN IF NOT EXISTS \"%2\" "
                                             "bigint REFERENCES \"%3\" (\"PIndex\") ON DELETE "
                                             "CASCADE")
                                  .arg(table, column, QLatin1String(link->parent));
                // PostgreSQL does not index a referencing column by itself; without this each
                // cascading delete would scan the child table.
                statements << QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_%2\" ON \"%1\" "
                                             "(\"%2\")")
                                  .arg(table, column);
            } else {
                // An existing column is skipped even when its type differs, so a change in
                // ColumnType reaches only newly added columns.
                statements << QStringLiteral(
                                  "ALTER TABLE \"%1\" ADD COLUMN IF NOT EXISTS \"%2\" %3")
                                  .arg(table, column, ColumnType(c));
            }
        }
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_PStand\" ON \"%1\" "
                                     "(\"PStand\")")
                          .arg(table);
    }
    // Version 2: the tables an archived test keeps beside the nine.
    statements << ServerAddedTables::SchemaStatements();
    statements << SealForward::CreateStatement();
    // Version 3: every stand's audit trail.
    statements << AuditForward::SchemaStatements();
    // Delete and insert together leave exactly one version row, however often Init runs.
    statements
        << QStringLiteral("DELETE FROM \"TLabSchema\"")
        << QStringLiteral("INSERT INTO \"TLabSchema\" (\"PVersion\") VALUES (%1)").arg(Version);
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text().trimmed();
        return false;
    }
    QSqlQuery q(db);
    for (const QString& sql : statements) {
        if (!q.exec(sql)) {
            if (error)
                *error = q.lastError().databaseText().trimmed().isEmpty()
                             ? q.lastError().text().trimmed()
                             : q.lastError().databaseText().trimmed();
            // The query lets go of its statement before the transaction is rolled back.
            q.finish();
            db.rollback();
            return false;
        }
    }
    q.finish();
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text().trimmed();
        db.rollback();
        return false;
    }
    return true;
}

} // namespace provixm::labarchive
