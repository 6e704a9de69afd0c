/*
 * Keeps the hash chain of archived tests in two tables of the archive file. Seal reads a test back
 * with ContentOf, hashes its canonical text, joins it to the newest link and appends a row;
 * SealUnsealed does the same for the tests that have no seal yet. Bury copies a link's hash into a
 * tombstone while the link itself stays in the chain. Of, Chain and TombstoneOf only read and do
 * not create the tables. A test's rows must be complete before it is sealed, because the hash
 * covers what the file holds at that moment.
 */
#include "core/reports/archiveseal.h"

#include "core/data/dbconnection.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>

namespace provixm::reports {

namespace {

// Lets the readers treat a file without the seal table as one without a chain, instead of running
// a query that would fail.
bool holds(const QSqlDatabase& db) {
    return db.tables().contains(QStringLiteral("TArchiveSeal"));
}

// Selecting the columns in definition order makes value i of a row belong to column i of the
// table, which ArchiveCanon relies on to choose each value's type.
QString ColumnList(const data::TableDef& def) {
    QStringList columns;
    for (const auto& c : def.columns)
        columns << QLatin1String(c.name);
    return columns.join(QLatin1Char(','));
}

// The key order is part of what is sealed: the same rows in another order would give another text
// and another hash.
std::vector<QVariantList> RowsWhere(const QSqlDatabase& db, const char* table, qint64 parent) {
    const data::TableDef& def = *data::Schema::Table(QLatin1String(table));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    std::vector<QVariantList> rows;
    if (!data::DbConnection::Exec(db,
                                  QStringLiteral("SELECT %1 FROM %2 WHERE PSecIndex = ? ORDER BY "
                                                 "PIndex")
                                      .arg(ColumnList(def), QLatin1String(table)),
                                  {parent}, nullptr, &q))
        return rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < int(def.columns.size()); ++i)
            row << q.value(i);
        rows.push_back(row);
    }
    return rows;
}

SealRow SealOf(const QSqlQuery& q) {
    SealRow s;
    s.order = q.value(0).toLongLong();
    s.measure = q.value(1).toLongLong();
    s.operatorName = q.value(2).toString();
    s.protocol = q.value(3);
    s.previous = q.value(4).toString();
    s.content = q.value(5).toString();
    s.hash = q.value(6).toString();
    s.sealed = q.value(7).toString();
    return s;
}

// SealOf reads these by position, so a column added or moved here must be added or moved there
// too.
const QString kSealColumns =
    QStringLiteral("PIndex, PMeasure, POperator, PProtocol, PPrevious, PContent, PHash, PSealed");

QString NowUtc() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

// UNIQUE on PMeasure makes a second seal of the same test fail at the insert. AUTOINCREMENT keeps
// the keys of removed rows from being used again, so PIndex order remains the order of sealing.
bool ArchiveSeal::Ensure(const QSqlDatabase& db, QString* error) {
    return data::DbConnection::Exec(
               db,
               QStringLiteral("CREATE TABLE IF NOT EXISTS TArchiveSeal (PIndex INTEGER PRIMARY "
                              "KEY AUTOINCREMENT, PMeasure INTEGER NOT NULL UNIQUE, POperator "
                              "TEXT, PProtocol INTEGER, PPrevious TEXT NOT NULL, PContent TEXT "
                              "NOT NULL, PHash TEXT NOT NULL, PSealed TEXT NOT NULL)"),
               {}, error) &&
           data::DbConnection::Exec(
               db,
               QStringLiteral("CREATE TABLE IF NOT EXISTS TArchiveTombstone (PMeasure INTEGER "
                              "PRIMARY KEY, PHash TEXT NOT NULL, PWho TEXT NOT NULL, PWhy TEXT "
                              "NOT NULL, PWhen TEXT NOT NULL)"),
               {}, error);
}

// The operator and the protocol come from the caller because they are not among the rows read
// here. Seal passes the values of the moment; a later check must pass those kept in the seal row,
// or the text would differ from the sealed one.
std::optional<SealedContent> ArchiveSeal::ContentOf(const QSqlDatabase& db, qint64 measure,
                                                    const QString& operatorName,
                                                    const QVariant& protocol) {
    const data::TableDef& meas = *data::Schema::Table(QStringLiteral("TMeasure"));
    QSqlQuery q(db);
    if (!data::DbConnection::Exec(
            db, QStringLiteral("SELECT %1 FROM TMeasure WHERE PIndex = ?").arg(ColumnList(meas)),
            {measure}, nullptr, &q) ||
        !q.next())
        return std::nullopt;
    SealedContent c;
    for (int i = 0; i < int(meas.columns.size()); ++i)
        c.measure << q.value(i);
    c.places = RowsWhere(db, "TPositionCH", measure);
    // Value 0 of a place serves as its key, so the definition of TPositionCH has to list PIndex
    // first. Results are gathered place by place: with places 10 and 11, all results of 10 come
    // before those of 11, whatever their own keys are.
    for (const QVariantList& p : c.places)
        for (QVariantList& r : RowsWhere(db, "TResult", p.value(0).toLongLong()))
            c.results.push_back(std::move(r));
    c.operatorName = operatorName;
    c.protocol = protocol;
    return c;
}

bool ArchiveSeal::Seal(const QSqlDatabase& db, qint64 measure, const QString& operatorName,
                       const QVariant& protocol, QString* error, QString* hash) {
    if (!Ensure(db, error))
        return false;
    const std::optional<SealedContent> content = ContentOf(db, measure, operatorName, protocol);
    if (!content) {
        if (error)
            *error = QStringLiteral("archived test %1 is not in the file").arg(measure);
        return false;
    }
    // Reading the newest link and adding the next one belong in one transaction; otherwise two
    // writers could both continue from the same link.
    QSqlQuery last(db);
    if (!data::DbConnection::Exec(
            db, QStringLiteral("SELECT PHash FROM TArchiveSeal ORDER BY PIndex DESC LIMIT 1"), {},
            error, &last))
        return false;
    // The first link has an empty text, not NULL, as its previous one.
    const QString previous = last.next() ? last.value(0).toString() : QStringLiteral("");
    const QString contentHash = ArchiveCanon::Sha256(ArchiveCanon::Text(*content));
    const QString link = ArchiveCanon::Link(previous, contentHash);
    // Set before the insert, so it means something only when the call returns true.
    if (hash)
        *hash = link;
    // PPrevious is NOT NULL and a null QString would be bound as NULL, hence the second guard on
    // it. A missing protocol is bound as a typed null, which Value writes as ~ just as it does
    // when the column is read back.
    return data::DbConnection::Exec(
        db,
        QStringLiteral("INSERT INTO TArchiveSeal (PMeasure, POperator, PProtocol, PPrevious, "
                       "PContent, PHash, PSealed) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {measure, operatorName, protocol.isNull() ? QVariant(QMetaType::fromType<int>()) : protocol,
         QVariant(previous.isNull() ? QStringLiteral("") : previous), contentHash, link, NowUtc()},
        error);
}

int ArchiveSeal::SealUnsealed(const QSqlDatabase& db, QString* error) {
    if (!Ensure(db, error))
        return -1;
    QSqlQuery q(db);
    if (!data::DbConnection::Exec(db,
                                  QStringLiteral("SELECT PIndex FROM TMeasure WHERE PIndex NOT IN "
                                                 "(SELECT PMeasure FROM TArchiveSeal) ORDER BY "
                                                 "PIndex"),
                                  {}, error, &q))
        return -1;
    // The keys are collected and the query is finished first, because Seal inserts into the very
    // table the query's subselect reads.
    QVector<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    q.finish();
    // Each pass appends one link, so a later test continues from the one sealed just before it. A
    // failure stops the loop, and links already added stay unless the caller rolls them back.
    for (qint64 key : keys) {
        QSqlQuery number(db);
        // Stays null when the file has no number table or no number for the test; the seal then
        // covers the protocol as unknown.
        QVariant protocol;
        if (db.tables().contains(QStringLiteral("TProtocolNumber")) &&
            data::DbConnection::Exec(
                db, QStringLiteral("SELECT NumProtocol FROM TProtocolNumber WHERE PMeasure = ?"),
                {key}, nullptr, &number) &&
            number.next())
            protocol = number.value(0);
        // Who archived a test before the chain began is not known.
        if (!Seal(db, key, QString(), protocol, error))
            return -1;
    }
    return int(keys.size());
}

// The tombstone takes the hash of the link, which the verifier compares with the chain before it
// accepts the gap. The table needs no Ensure here: a seal can only be found once Ensure has made
// both tables. Burying the same test again replaces its earlier tombstone.
bool ArchiveSeal::Bury(const QSqlDatabase& db, qint64 measure, const QString& who,
                       const QString& why, QString* error) {
    const std::optional<SealRow> seal = Of(db, measure);
    if (!seal)
        return true;
    return data::DbConnection::Exec(
        db,
        QStringLiteral("INSERT OR REPLACE INTO TArchiveTombstone (PMeasure, PHash, PWho, PWhy, "
                       "PWhen) VALUES (?, ?, ?, ?, ?)"),
        {measure, seal->hash, who, why, NowUtc()}, error);
}

std::optional<SealRow> ArchiveSeal::Of(const QSqlDatabase& db, qint64 measure) {
    if (!holds(db))
        return std::nullopt;
    QSqlQuery q(db);
    if (!data::DbConnection::Exec(
            db, QStringLiteral("SELECT %1 FROM TArchiveSeal WHERE PMeasure = ?").arg(kSealColumns),
            {measure}, nullptr, &q) ||
        !q.next())
        return std::nullopt;
    return SealOf(q);
}

// An empty result can mean a file without a chain or a failed query; the error text is there to
// tell them apart.
QVector<SealRow> ArchiveSeal::Chain(const QSqlDatabase& db, QString* error) {
    QVector<SealRow> chain;
    if (!holds(db))
        return chain;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!data::DbConnection::Exec(
            db, QStringLiteral("SELECT %1 FROM TArchiveSeal ORDER BY PIndex").arg(kSealColumns), {},
            error, &q))
        return chain;
    while (q.next())
        chain << SealOf(q);
    return chain;
}

std::optional<Tombstone> ArchiveSeal::TombstoneOf(const QSqlDatabase& db, qint64 measure) {
    if (!db.tables().contains(QStringLiteral("TArchiveTombstone")))
        return std::nullopt;
    QSqlQuery q(db);
    if (!data::DbConnection::Exec(db,
                                  QStringLiteral("SELECT PMeasure, PHash, PWho, PWhy, PWhen FROM "
                                                 "TArchiveTombstone WHERE PMeasure = ?"),
                                  {measure}, nullptr, &q) ||
        !q.next())
        return std::nullopt;
    // Filled by position, so the selected columns must keep the order of Tombstone's fields.
    return Tombstone{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString()};
}

} // namespace provixm::reports
