/*
 * Forwards the links of a stand's chain that the server lacks. Send checks that both sides have
 * the table, asks the server for the highest link it holds, reads the later ones from the file and
 * writes them in one COPY. That highest order is the sole mark of progress here, so links have to
 * go in ascending order without gaps.
 */
#include "core/labarchive/sealforward.h"

#include "core/data/dbconnection.h"
#include "core/labarchive/copytext.h"
#include "core/labarchive/localarchivereader.h"
#include "core/labarchive/pgsession.h"
#include "core/outbox/laboutbox.h"

#include <QSqlQuery>
#include <QStringList>

namespace provixm::labarchive {

QString SealForward::CreateStatement() {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"TArchiveSeal\" (\"PStand\" varchar(%1) "
                          "NOT NULL, \"POrder\" bigint NOT NULL, \"PLocalIndex\" integer NOT "
                          "NULL, \"POperator\" text, \"PProtocol\" integer, \"PPrevious\" text NOT "
                          "NULL, \"PContent\" text NOT NULL, \"PHash\" text NOT NULL, \"PSealed\" "
                          "text, \"PBuriedBy\" text, \"PBuriedWhy\" text, \"PBuriedAt\" text, "
                          "PRIMARY KEY (\"PStand\", \"POrder\"))")
        .arg(LabOutbox::StandLength);
}

void SealForward::Send(const std::vector<qint64>& measures) {
    if (measures.empty() || !local_.tables().contains(QStringLiteral("TArchiveSeal")))
        return;
    // The inner double quotes keep the capitals of the table name. For an unknown table
    // to_regclass gives NULL and not an error, which would abort the caller's transaction.
    if (server_.exec("SELECT to_regclass('\"TArchiveSeal\"') IS NOT NULL")[0][0] != "t")
        return;
    // A stand with no link on the server counts as 0.
    const qint64 sent = server_
                            .exec("SELECT coalesce(max(\"POrder\"), 0) FROM \"TArchiveSeal\" "
                                  "WHERE \"PStand\" = $1",
                                  {stand_.toUtf8()})[0][0]
                            .toLongLong();
    QStringList keys;
    for (qint64 m : measures)
        keys << QString::number(m);
    const bool tombstones = local_.tables().contains(QStringLiteral("TArchiveTombstone"));
    QSqlQuery q(local_);
    q.setForwardOnly(true);
    QString error;
    // Links of tests outside the list go too when they lie between: with 40 on the server and the
    // listed tests at 43 and 45, links 41 to 45 are read. If no listed test has a link, max is
    // NULL and no row matches.
    const QString sql =
        QStringLiteral("SELECT s.PIndex, s.PMeasure, s.POperator, s.PProtocol, s.PPrevious, "
                       "s.PContent, s.PHash, s.PSealed, %1 FROM TArchiveSeal s %2 WHERE s.PIndex "
                       "> ? AND s.PIndex <= (SELECT max(PIndex) FROM TArchiveSeal WHERE PMeasure "
                       "IN (%3)) ORDER BY s.PIndex")
            .arg(tombstones ? QStringLiteral("t.PWho, t.PWhy, t.PWhen")
                            : QStringLiteral("NULL, NULL, NULL"),
                 tombstones ? QStringLiteral("LEFT JOIN TArchiveTombstone t ON t.PMeasure = "
                                             "s.PMeasure AND t.PHash = s.PHash")
                            : QString(),
                 keys.join(QLatin1Char(',')));
    if (!data::DbConnection::Exec(local_, sql, {sent}, &error, &q))
        throw LocalFailure(error);
    CopyText rows;
    while (q.next()) {
        rows.addText(stand_);
        // Eight link columns and three tombstone columns follow the stand in the order of the COPY
        // list below; PIndex becomes POrder and PMeasure becomes PLocalIndex.
        for (int i = 0; i < 11; ++i)
            rows.addValue(q.value(i), false);
        rows.endRow();
    }
    q.finish();
    if (rows.size() == 0)
        return;
    server_.copyBegin("COPY \"TArchiveSeal\" (\"PStand\", \"POrder\", \"PLocalIndex\", "
                      "\"POperator\", \"PProtocol\", \"PPrevious\", \"PContent\", \"PHash\", "
                      "\"PSealed\", \"PBuriedBy\", \"PBuriedWhy\", \"PBuriedAt\") FROM STDIN");
    server_.copyPut(rows.rows());
    server_.copyEnd();
}

} // namespace provixm::labarchive
