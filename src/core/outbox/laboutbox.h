#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace provixm::labarchive {

// Where an archived test stands on its way to the laboratory archive.
enum class OutboxState { Queued = 0, Sent = 1, Failed = 2 };

struct OutboxEntry {
    qint64 id = 0;      // queue order
    qint64 measure = 0; // TMeasure.PIndex of the archived test: its local key
    OutboxState state = OutboxState::Queued;
    QString reason; // why it failed, or the last reason it could not be sent yet
    int attempts = 0;
    QString queued; // ISO-8601 moment of queueing
    QString sent;   // ISO-8601 moment the server acknowledged it
    // The last TPositionCH and TResult keys before the test was written: its rows follow them,
    // one run each, as the test is written in one transaction. Null for an entry without them.
    QVariant positionsAfter;
    QVariant resultsAfter;
};

// The stand's outbox in its own database file: the tests waiting for the laboratory archive and
// the stand's identity. Its tables are only added beside the nine tables of the file, so that a
// file made before gets them on first use and the other programs see nothing changed.
class LabOutbox {
public:
    static constexpr int StandLength = 64;

    // Adds the outbox tables when they are missing; false with the engine's message.
    static bool Ensure(QSqlDatabase& db, QString* error);

    // Queues archived test `measure`; meant to run inside the transaction that archives it. The
    // first one keeps the host name as the stand identity when none has been set.
    static bool Queue(QSqlDatabase& db, qint64 measure, QString* error);

    // The stand identity kept in the file, or the host name when none has been set.
    static QString StandIdentity(QSqlDatabase& db);
    // Sets the stand identity: not empty, at most StandLength characters.
    static bool SetStandIdentity(QSqlDatabase& db, const QString& name, QString* error);

    // Queued entries in queue order.
    static QList<OutboxEntry> Queued(QSqlDatabase& db);
    // Every entry in queue order.
    static QList<OutboxEntry> Entries(QSqlDatabase& db);
    static int Count(QSqlDatabase& db, OutboxState state);

    static bool MarkSent(QSqlDatabase& db, qint64 id, QString* error);
    static bool MarkFailed(QSqlDatabase& db, qint64 id, const QString& reason, QString* error);
    // The entry stays queued; the attempt and its reason are kept for the queue listing.
    static bool NoteAttempt(QSqlDatabase& db, qint64 id, const QString& reason, QString* error);
    // Puts the failed entries of archived test `measure` (every failed entry when none is given)
    // back in the queue, once the cause the server named is mended; their attempts and last
    // reason are kept. How many went back, or -1 with the engine's message.
    static int Retry(QSqlDatabase& db, std::optional<qint64> measure, QString* error);

    static QString StateText(OutboxState state);
};

} // namespace provixm::labarchive
