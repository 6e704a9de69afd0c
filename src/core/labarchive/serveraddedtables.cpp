/*
 * Describes the added tables once, as data, and derives their schema statements and COPY commands
 * from it. The column list is the shared contract: a row read with localSelect is matched to it by
 * position, not by name. Uncertainty rows arrive with the stand's result key, and LinkResultsSql
 * fills in the server's key once the results are stored.
 */
#include "core/labarchive/serveraddedtables.h"

namespace provixm::labarchive {

namespace {

// Allows many rows per test, each under its own server key; deleting the test on the server
// deletes them too.
const char* const kList = "\"PIndex\" bigserial PRIMARY KEY, \"PMeasure\" bigint NOT NULL "
                          "REFERENCES \"TMeasure\" (\"PIndex\") ON DELETE CASCADE";

} // namespace

// Built on the first call and kept, so the returned reference stays valid. The first value of the
// uncertainty select is the file's PResult, which lands in the server's PLocalResult.
const std::vector<AddedTable>& ServerAddedTables::Tables() {
    static const std::vector<AddedTable> tables = {
        {"TMeasureDecision",
         "\"PMeasure\" bigint PRIMARY KEY REFERENCES \"TMeasure\" (\"PIndex\") ON DELETE CASCADE",
         {{"PDecisionRule", "text"}, {"PCoverage", "double precision"}},
         "SELECT \"PDecisionRule\", \"PCoverage\" FROM \"TMeasureDecision\" WHERE \"PMeasure\" = ?",
         {}},
        {"TMeasureReference",
         kList,
         {{"PName", "text"},
          {"PKind", "text"},
          {"PType", "text"},
          {"PSerial", "text"},
          {"PClass", "double precision"},
          {"PCertificate", "text"},
          {"PValidUntil", "date"},
          {"PExpiredAcceptedBy", "text"},
          {"PExpiredAcceptedAt", "timestamptz"}},
         "SELECT \"PName\", \"PKind\", \"PType\", \"PSerial\", \"PClass\", \"PCertificate\", "
         "\"PValidUntil\", %1 FROM \"TMeasureReference\" WHERE \"PMeasure\" = ? ORDER BY rowid",
         {"PExpiredAcceptedBy", "PExpiredAcceptedAt"}},
        {"TTestResumption",
         kList,
         {{"PInterrupted", "timestamptz"}, {"PContinued", "timestamptz"}},
         "SELECT \"PInterrupted\", \"PContinued\" FROM \"TTestResumption\" WHERE \"PMeasure\" = ? "
         "ORDER BY rowid",
         {}},
        {"TResultUncertainty",
         "\"PIndex\" bigserial PRIMARY KEY, \"PMeasure\" bigint NOT NULL REFERENCES \"TMeasure\" "
         "(\"PIndex\") ON DELETE CASCADE, \"PResult\" bigint REFERENCES \"TResult\" (\"PIndex\") "
         "ON DELETE CASCADE",
         {{"PLocalResult", "integer"},
          {"PUReference", "double precision"},
          {"PUResolution", "double precision"},
          {"PURepeatability", "double precision"},
          {"PUVoltage", "double precision"},
          {"PUCurrent", "double precision"},
          {"PUCombined", "double precision"},
          {"PUExpanded", "double precision"}},
         "SELECT u.\"PResult\", u.\"PUReference\", u.\"PUResolution\", u.\"PURepeatability\", "
         "u.\"PUVoltage\", u.\"PUCurrent\", u.\"PUCombined\", u.\"PUExpanded\" FROM "
         "\"TResultUncertainty\" u JOIN \"TResult\" r ON r.\"PIndex\" = u.\"PResult\" JOIN "
         "\"TPositionCH\" c ON c.\"PIndex\" = r.\"PSecIndex\" WHERE c.\"PSecIndex\" = ? ORDER BY "
         "u.\"PResult\"",
         {}},
    };
    return tables;
}

QStringList ServerAddedTables::SchemaStatements() {
    QStringList statements;
    // A table is created with its key columns alone and then given the forwarded ones singly, so
    // new and older schemas take the same path. TTestResumption yields one CREATE TABLE, two ALTER
    // TABLE and one CREATE INDEX.
    for (const AddedTable& t : Tables()) {
        const QString name = QLatin1String(t.name);
        statements << QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
                          .arg(name, QLatin1String(t.keyColumns));
        for (const auto& [column, type] : t.columns)
            statements << QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN IF NOT EXISTS \"%2\" %3")
                              .arg(name, QLatin1String(column), QLatin1String(type));
        statements << QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1_PMeasure\" ON \"%1\" "
                                     "(\"PMeasure\")")
                          .arg(name);
    }
    return statements;
}

QByteArray ServerAddedTables::CopySql(const AddedTable& table) {
    // Rows are written with the server's test key in front, hence PMeasure first. PIndex and
    // PResult are not listed: the sequence fills the first, and the second stays NULL until
    // linked.
    QStringList columns{QStringLiteral("\"PMeasure\"")};
    for (const auto& column : table.columns)
        columns << QLatin1Char('"') + QLatin1String(column.first) + QLatin1Char('"');
    return QStringLiteral("COPY \"%1\" (%2) FROM STDIN")
        .arg(QLatin1String(table.name), columns.join(QLatin1Char(',')))
        .toUtf8();
}

QByteArray ServerAddedTables::LinkResultsSql() {
    // A local result number can recur in other stands, so the match also goes through the place to
    // the same test. Rows already linked are left alone.
    return "UPDATE \"TResultUncertainty\" u SET \"PResult\" = r.\"PIndex\" FROM \"TResult\" r "
           "JOIN \"TPositionCH\" c ON c.\"PIndex\" = r.\"PSecIndex\" WHERE u.\"PResult\" IS NULL "
           "AND u.\"PMeasure\" = ANY($1::bigint[]) AND c.\"PSecIndex\" = u.\"PMeasure\" AND "
           "r.\"PLocalIndex\" = u.\"PLocalResult\"";
}

} // namespace provixm::labarchive
