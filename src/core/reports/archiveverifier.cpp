/*
 * Checks that the archive still matches its chain of seals. Check reads the chain and the archived
 * keys from the file and hands them to Walk, together with two callbacks that fetch a test's
 * content or its tombstone; Walk itself touches no database and can run over any other source. It
 * carries the hash of the last accepted link forward and stops at the first mismatch, then looks
 * for archived tests without a seal. Unchanged checks a single test against a known link without
 * walking the chain.
 */
#include "core/reports/archiveverifier.h"

#include "core/data/dbconnection.h"

#include <QSet>
#include <QSqlQuery>

namespace provixm::reports {

namespace {

// Takes the report by value, so the counts reached so far go out with the failure. The head is
// filled in only after the last link has been passed.
ChainReport Broken(ChainReport r, qint64 measure, const QString& reason) {
    r.intact = false;
    r.measure = measure;
    r.reason = reason;
    return r;
}

} // namespace

ChainReport ArchiveVerifier::Walk(const QVector<SealRow>& chain, const ContentSource& content,
                                  const TombstoneSource& tombstone,
                                  const QVector<qint64>& archived) {
    ChainReport r;
    // Gathered before the walk, so that a mismatch can be told apart: content that matches some
    // other link points to moved seals, content that matches none points to an edit.
    QSet<QString> contentHashes;
    for (const SealRow& s : chain)
        contentHashes.insert(s.content);
    // Starts as a null string, which compares equal to the empty text the first link stores as its
    // previous one.
    QString previous;
    for (const SealRow& s : chain) {
        const std::optional<SealedContent> c = content(s);
        if (!c) {
            // With the content gone there is nothing to hash, so the tombstone has to carry the
            // very hash of this link; one made for another link does not count.
            const std::optional<Tombstone> t = tombstone(s.measure);
            if (!t || t->hash != s.hash)
                return Broken(r, s.measure,
                              QStringLiteral("test %1 is missing from the archive (deleted "
                                             "without the database editor)")
                                  .arg(s.measure));
            if (s.previous != previous)
                return Broken(r, s.measure,
                              QStringLiteral("test %1 (deleted through the database editor) is "
                                             "out of its place in the chain: a test before it "
                                             "was removed or the tests were reordered")
                                  .arg(s.measure));
            // A buried link still carries the chain on: with links A, B, C and test B deleted, C
            // goes on naming the hash of B.
            ++r.buried;
            previous = s.hash;
            continue;
        }
        const QString contentHash = ArchiveCanon::Sha256(ArchiveCanon::Text(*c));
        if (contentHash != s.content) {
            // The content of another link: the seals were moved between tests.
            if (contentHashes.contains(contentHash))
                return Broken(r, s.measure,
                              QStringLiteral("test %1 is out of its place in the chain: the "
                                             "tests were reordered")
                                  .arg(s.measure));
            return Broken(r, s.measure,
                          QStringLiteral("test %1 does not match its seal: a value of the test, "
                                         "a place or a result was changed, added or removed")
                              .arg(s.measure));
        }
        // The content is known to match by now, so this tests the stored link against its own two
        // parts, before the link is compared with its neighbour.
        if (ArchiveCanon::Link(s.previous, s.content) != s.hash)
            return Broken(r, s.measure,
                          QStringLiteral("test %1: its link hash was changed").arg(s.measure));
        if (s.previous != previous)
            return Broken(r, s.measure,
                          QStringLiteral("test %1 is out of its place in the chain: a test "
                                         "before it was removed or the tests were reordered")
                              .arg(s.measure));
        ++r.tests;
        // The next link must name this hash as its previous one.
        previous = s.hash;
    }
    r.head = previous;
    QSet<qint64> sealed;
    for (const SealRow& s : chain)
        sealed.insert(s.measure);
    // Splits unsealed tests by key: with a chain that starts at test 40, test 12 is reported as
    // older than the chain and test 55 as added past it. The 0 for an empty chain is not used, as
    // that case is tested first.
    const qint64 firstSealed = chain.isEmpty() ? 0 : chain.first().measure;
    for (qint64 key : archived) {
        if (sealed.contains(key))
            continue;
        if (chain.isEmpty() || key < firstSealed)
            return Broken(r, key,
                          QStringLiteral("test %1 was archived before the chain began and is not "
                                         "in it: seal such tests once with provixm-db chain FILE")
                              .arg(key));
        return Broken(r, key,
                      QStringLiteral("test %1 is not in the chain: it was added without the "
                                     "archive write")
                          .arg(key));
    }
    return r;
}

ChainReport ArchiveVerifier::Check(const QSqlDatabase& db, QString* error) {
    const QVector<SealRow> chain = ArchiveSeal::Chain(db, error);
    // Read in key order, so the unsealed test reported is the one with the lowest key.
    QVector<qint64> archived;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (data::DbConnection::Exec(db, QStringLiteral("SELECT PIndex FROM TMeasure ORDER BY PIndex"),
                                 {}, error, &q))
        while (q.next())
            archived << q.value(0).toLongLong();
    return Walk(
        chain,
        [&](const SealRow& s) {
            return ArchiveSeal::ContentOf(db, s.measure, s.operatorName, s.protocol);
        },
        [&](qint64 measure) { return ArchiveSeal::TombstoneOf(db, measure); }, archived);
}

bool ArchiveVerifier::Unchanged(const QSqlDatabase& db, qint64 measure, const QString& hash,
                                QString* reason) {
    const std::optional<SealRow> seal = ArchiveSeal::Of(db, measure);
    // Lets each failed check store its reason, if one is wanted, and return false in one step.
    auto refuse = [&](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (!seal)
        return refuse(QStringLiteral("test %1 is not sealed in this archive").arg(measure));
    if (seal->hash != hash)
        return refuse(QStringLiteral("test %1 is sealed with another hash").arg(measure));
    const std::optional<SealedContent> c =
        ArchiveSeal::ContentOf(db, measure, seal->operatorName, seal->protocol);
    if (!c)
        return refuse(QStringLiteral("test %1 is not in the archive").arg(measure));
    const QString contentHash = ArchiveCanon::Sha256(ArchiveCanon::Text(*c));
    // Two comparisons: the content must match what the seal recorded, and the link rebuilt from
    // the fresh content must equal the hash the caller holds.
    if (contentHash != seal->content || ArchiveCanon::Link(seal->previous, contentHash) != hash)
        return refuse(QStringLiteral("test %1 was changed after it was sealed").arg(measure));
    return true;
}

} // namespace provixm::reports
