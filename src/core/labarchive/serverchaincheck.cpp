/*
 * Checks each stand's forwarded chain against the tests the server holds. Check loads the links in
 * one query, grouped by stand and in chain order, then hands each chain to ArchiveVerifier::Walk
 * with two lookups, for a test's content and for its tombstone, and the list of tests present.
 * ServerStand rebuilds the content from the server's tables with the stand's own keys put back.
 */
#include "core/labarchive/serverchaincheck.h"

#include "core/data/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace provixm::labarchive {

namespace {

using reports::SealedContent;
using reports::SealRow;

// The columns of `table` as the stand's file has them: the local keys in place of the server's.
QString Columns(const char* table, const QString& alias,
                const std::map<QString, QString>& replaced) {
    // Follows the schema's column order, since the values are later read by position. A
    // replacement is an SQL expression; other columns carry the alias because the results query
    // joins two tables that share column names.
    QStringList out;
    for (const auto& c : data::Schema::Table(QLatin1String(table))->columns) {
        const QString name = QLatin1String(c.name);
        const auto it = replaced.find(name);
        out << (it != replaced.end() ? it->second : QStringLiteral("%1.\"%2\"").arg(alias, name));
    }
    return out.join(QLatin1Char(','));
}

std::vector<QVariantList> Rows(QSqlQuery& q, int columns) {
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        rows.push_back(row);
    }
    return rows;
}

// Reads the tests of one stand as its file would show them. A failed query gives an empty list,
// just as an absent test does, so error has to be looked at after the walk; later queries do not
// clear it.
class ServerStand {
public:
    ServerStand(const QSqlDatabase& server, QString stand)
        : server_(server), stand_(std::move(stand)) {}

    // Gives nothing when the server does not hold the test. The operator and protocol come from
    // the link, not from the test's row.
    std::optional<SealedContent> Content(const SealRow& s) {
        SealedContent c;
        // The stored pointers are server keys, so a subselect turns each back into the local key;
        // a NULL pointer stays NULL.
        const auto measure = Select(
            QStringLiteral(
                "SELECT %1 FROM \"TMeasure\" m WHERE m.\"PStand\" = ? AND m.\"PLocalIndex\" = ?")
                .arg(Columns("TMeasure", "m",
                             {{"PIndex", "m.\"PLocalIndex\""},
                              {"PPointerTip", "(SELECT \"PLocalIndex\" FROM \"TTip\" WHERE "
                                              "\"PIndex\" = m.\"PPointerTip\")"},
                              {"PPointerTest", "(SELECT \"PLocalIndex\" FROM \"TTest\" WHERE "
                                               "\"PIndex\" = m.\"PPointerTest\")"}})),
            s.measure, "TMeasure");
        if (measure.empty())
            return std::nullopt;
        c.measure = measure.front();
        // Holds the same two placeholders as the query above, so Select can bind stand and test
        // alike for the three queries.
        const QString ofTest = QStringLiteral("(SELECT \"PIndex\" FROM \"TMeasure\" WHERE "
                                              "\"PStand\" = ? AND \"PLocalIndex\" = ?)");
        // The parent link is written as a constant: test 17 of the file, stored under 5003 on the
        // server, shows as 17 again.
        c.places = Select(QStringLiteral("SELECT %1 FROM \"TPositionCH\" p WHERE "
                                         "p.\"PSecIndex\" = %2 ORDER BY p.\"PLocalIndex\"")
                              .arg(Columns("TPositionCH", "p",
                                           {{"PIndex", "p.\"PLocalIndex\""},
                                            {"PSecIndex", QString::number(s.measure)}}),
                                   ofTest),
                          s.measure, "TPositionCH");
        c.results = Select(
            QStringLiteral("SELECT %1 FROM \"TResult\" r JOIN \"TPositionCH\" p ON "
                           "p.\"PIndex\" = r.\"PSecIndex\" WHERE p.\"PSecIndex\" = %2 "
                           "ORDER BY p.\"PLocalIndex\", r.\"PLocalIndex\"")
                .arg(Columns("TResult", "r",
                             {{"PIndex", "r.\"PLocalIndex\""}, {"PSecIndex", "p.\"PLocalIndex\""}}),
                     ofTest),
            s.measure, "TResult");
        c.operatorName = s.operatorName;
        c.protocol = s.protocol;
        return c;
    }

    QString error;

private:
    // The SQL needs two placeholders, the stand before the test, and has to select the columns of
    // table in schema order.
    std::vector<QVariantList> Select(const QString& sql, qint64 measure, const char* table) {
        QSqlQuery q(server_);
        q.setForwardOnly(true);
        q.prepare(sql);
        q.addBindValue(stand_);
        q.addBindValue(measure);
        if (!q.exec()) {
            error = q.lastError().text();
            return {};
        }
        return Rows(q, int(data::Schema::Table(QLatin1String(table))->columns.size()));
    }

    QSqlDatabase server_;
    QString stand_;
};

} // namespace

// Appends to chains one entry for each stand with at least one link; chains must not be null,
// error may be. On false, entries of stands walked earlier stay in chains.
bool ServerChainCheck::Check(const QSqlDatabase& server, std::vector<StandChain>* chains,
                             QString* error) {
    QSqlQuery q(server);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral(
            "SELECT \"PStand\", \"POrder\", \"PLocalIndex\", \"POperator\", \"PProtocol\", "
            "\"PPrevious\", \"PContent\", \"PHash\", \"PSealed\", \"PBuriedBy\", \"PBuriedWhy\", "
            "\"PBuriedAt\" FROM \"TArchiveSeal\" ORDER BY \"PStand\", \"POrder\""))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    std::map<QString, QVector<SealRow>> links;
    std::map<QString, std::map<qint64, reports::Tombstone>> buried;
    while (q.next()) {
        const QString stand = q.value(0).toString();
        SealRow s;
        s.order = q.value(1).toLongLong();
        s.measure = q.value(2).toLongLong();
        s.operatorName = q.value(3).toString();
        // A NULL protocol stays an empty variant; toLongLong alone would turn it into 0.
        s.protocol = q.value(4).isNull() ? QVariant() : QVariant(q.value(4).toLongLong());
        s.previous = q.value(5).toString();
        s.content = q.value(6).toString();
        s.hash = q.value(7).toString();
        s.sealed = q.value(8).toString();
        // PBuriedBy marks a deleted test: the other tombstone columns are read only when it is
        // set.
        if (!q.value(9).isNull())
            buried[stand][s.measure] = {s.measure, s.hash, q.value(9).toString(),
                                        q.value(10).toString(), q.value(11).toString()};
        links[stand] << s;
    }
    q.finish();
    for (const auto& [stand, chain] : links) {
        ServerStand source(server, stand);
        QVector<qint64> onServer;
        QSqlQuery tests(server);
        tests.prepare(QStringLiteral("SELECT \"PLocalIndex\" FROM \"TMeasure\" WHERE \"PStand\" "
                                     "= ? ORDER BY \"PLocalIndex\""));
        tests.addBindValue(stand);
        if (tests.exec())
            while (tests.next())
                onServer << tests.value(0).toLongLong();
        const auto& tombs = buried[stand];
        StandChain c{stand, reports::ArchiveVerifier::Walk(
                                chain, [&](const SealRow& s) { return source.Content(s); },
                                [&](qint64 m) -> std::optional<reports::Tombstone> {
                                    const auto it = tombs.find(m);
                                    if (it == tombs.end())
                                        return std::nullopt;
                                    return it->second;
                                },
                                onServer)};
        // To the walk a failed query looked like an absent test, so its outcome is dropped and the
        // check ends with the error.
        if (!source.error.isEmpty()) {
            if (error)
                *error = source.error;
            return false;
        }
        chains->push_back(c);
    }
    return true;
}

} // namespace provixm::labarchive
