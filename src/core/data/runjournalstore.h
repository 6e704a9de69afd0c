#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::data {

// The run journal in the stand's database file: an automatic verification or adjustment as it
// happens (its set-up by value, each point's stored record and state, every value taken), so
// that a test cut off by a crash or a power cut can be continued. Added tables beside the
// system's own; each write is a short transaction of its own.
class RunJournalStore {
public:
    enum class State { Running = 0, Archived = 1, Abandoned = 2 };

    struct Header {
        qint64 Key = 0;
        State JournalState = State::Running;
        QDateTime Started;
        // The last write: when the test was cut off, for a journal found unfinished.
        QDateTime LastWrite;
        // The test's set-up: working mode, type and program by key and by value, places,
        // warm-up, delay, regime, readings; as the recorder wrote it.
        QJsonObject Setup;
        // Interruptions and continuations, in order: {"interrupted", "continued"}.
        QJsonArray Resumptions() const;
    };

    struct PointState {
        QJsonObject Record; // the point's result record, channel by channel
        bool Done = false;
    };

    // Creates the journal's tables when missing.
    static bool Ensure(QSqlDatabase& db, QString* error);
    // A new journal for a test that starts; an earlier one still running is abandoned.
    static std::optional<qint64> Begin(QSqlDatabase& db, const QJsonObject& setup,
                                       QString* error);
    // The point's record and state; nothing is written into a journal that has ended.
    static bool WritePoint(QSqlDatabase& db, qint64 journal, int point, const QJsonObject& record,
                           bool done, QString* error);
    // One value taken at a point and place.
    static bool AddValue(QSqlDatabase& db, qint64 journal, int point, int place, double value,
                         QString* error);
    // The setup's readings, meter numbers or other items changed during the test.
    static bool UpdateSetup(QSqlDatabase& db, qint64 journal, const QJsonObject& setup,
                            QString* error);
    // A continuation after an interruption at `interrupted`.
    static bool NoteResumed(QSqlDatabase& db, qint64 journal, const QDateTime& interrupted,
                            const QDateTime& continued, QString* error);
    // Ends the journal still running (archived with the test's save, or abandoned); true when
    // there was none. Runs inside the caller's transaction when it has one.
    static bool Close(QSqlDatabase& db, State state, QString* error);

    // The journal still running, if any (a file without the tables has none).
    static std::optional<Header> Unfinished(QSqlDatabase& db);
    static std::optional<Header> Find(QSqlDatabase& db, qint64 journal);
    static QMap<int, PointState> Points(QSqlDatabase& db, qint64 journal);
    // Values taken at a point, place by place, in the order they came.
    static QList<double> Values(QSqlDatabase& db, qint64 journal, int point, int place);
};

} // namespace provixm::data
