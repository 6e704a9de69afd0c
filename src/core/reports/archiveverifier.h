#pragma once

#include "core/reports/archiveseal.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace provixm::reports {

// What a check of the archive's chain found.
struct ChainReport {
    bool intact = true;
    qint64 measure = 0; // the first test that does not match; 0 when intact
    QString reason;     // why, in a sentence naming the test
    int tests = 0;      // sealed tests found as sealed
    int buried = 0;     // sealed tests deleted through the editor
    QString head;       // the last link's hash
};

// Walks a chain link by link: each test's content is hashed again and each link must name the
// one before it, so an edited value, a removed row or test, and a reordered chain each stop the
// walk at the first test concerned. A missing test is accepted only with a tombstone holding its
// link. Tests in the archive the chain does not hold are named too.
class ArchiveVerifier {
public:
    using ContentSource = std::function<std::optional<SealedContent>(const SealRow&)>;
    using TombstoneSource = std::function<std::optional<Tombstone>(qint64)>;

    static ChainReport Walk(const QVector<SealRow>& chain, const ContentSource& content,
                            const TombstoneSource& tombstone, const QVector<qint64>& archived);

    // The stand's file.
    static ChainReport Check(const QSqlDatabase& db, QString* error);

    // Whether test `measure` exists with the content its link `hash` was made over, and the
    // link is still the test's seal; the reason when it is not.
    static bool Unchanged(const QSqlDatabase& db, qint64 measure, const QString& hash,
                          QString* reason);
};

} // namespace provixm::reports
