#pragma once

#include "core/reports/archivecanon.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace provixm::reports {

// One link of the archive's chain: TArchiveSeal, in PIndex order (the order tests were sealed).
struct SealRow {
    qint64 order = 0;   // PIndex
    qint64 measure = 0; // TMeasure.PIndex of the sealed test
    QString operatorName;
    QVariant protocol;
    QString previous; // the previous link's hash; empty for the first
    QString content;  // SHA-256 of the test's canonical text
    QString hash;     // the link: ArchiveCanon::Link(previous, content)
    QString sealed;   // ISO-8601 UTC moment of sealing
};

// A test deleted through the database editor: TArchiveTombstone keeps its link's hash, who
// deleted it and why, so that the chain stays whole without it.
struct Tombstone {
    qint64 measure = 0;
    QString hash;
    QString who;
    QString why;
    QString when; // ISO-8601 UTC
};

// The tamper-evident archive: every archived test is sealed with SHA-256 over its canonical
// content and the previous test's link, in the transaction that archives it. The tables are
// added beside the nine of the file on first use; the other programs see nothing changed.
class ArchiveSeal {
public:
    static bool Ensure(const QSqlDatabase& db, QString* error);

    // Seals archived test `measure` as the chain's next link; meant for the archiving
    // transaction. Its hash goes to `hash` when given.
    static bool Seal(const QSqlDatabase& db, qint64 measure, const QString& operatorName,
                     const QVariant& protocol, QString* error, QString* hash = nullptr);
    // Seals, in key order, every archived test not in the chain (tests archived before the file
    // had one); how many, or -1 with the engine's message. Sealed tests are never sealed anew.
    static int SealUnsealed(const QSqlDatabase& db, QString* error);
    // Records the editor's delete of sealed test `measure`; meant for the deleting transaction.
    // A test never sealed needs none.
    static bool Bury(const QSqlDatabase& db, qint64 measure, const QString& who, const QString& why,
                     QString* error);

    // The test's content as the file holds it now; none when its TMeasure row is missing.
    static std::optional<SealedContent> ContentOf(const QSqlDatabase& db, qint64 measure,
                                                  const QString& operatorName,
                                                  const QVariant& protocol);
    // The seal of `measure`; none when it has none (or the file has no chain).
    static std::optional<SealRow> Of(const QSqlDatabase& db, qint64 measure);
    // The whole chain in order.
    static QVector<SealRow> Chain(const QSqlDatabase& db, QString* error);
    static std::optional<Tombstone> TombstoneOf(const QSqlDatabase& db, qint64 measure);
};

} // namespace provixm::reports
