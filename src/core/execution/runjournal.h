#pragma once

#include "core/data/runjournalstore.h"
#include "core/session/pointresultstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QThread>
#include <array>
#include <optional>

namespace provixm::data {
class TDM;
struct TestPoint;
} // namespace provixm::data
namespace provixm::session {
class Session;
}

namespace provixm::execution {

class JournalWriter;
class TestWindowState;

// Keeps the run journal of an automatic verification or adjustment as it runs: the set-up when
// the test starts, then every record the result store accepts and every value taken, written by
// a thread of its own. Ended by the archive save or by the operator's "no" to it.
class RunJournal : public QObject {
    Q_OBJECT
public:
    RunJournal(session::Session& session, data::TDM& tdm, TestWindowState& window,
               QObject* parent = nullptr);
    ~RunJournal() override;

    // A test of working mode 1 or 2 has started: a new journal, unless one is being continued.
    void TestStarted();
    // The next start continues `header`'s journal; its records are taken over by Restore.
    void ContinueNext(const data::RunJournalStore::Header& header);
    // Before a new test starts: an unfinished test kept in the journal from an earlier run of
    // the program would be closed by it, so the operator is asked first; false when the
    // operator keeps it.
    bool MayBeginNew();
    // A finished point taken over from the journal: its values are not written again.
    void NoteRestored(int point, const session::PointRecord& record);
    // The test has left the point: a continuation starts after it.
    void PointFinished(int point);
    // The journal has ended (archived or abandoned): nothing more is written.
    void Ended();
    bool Active() const { return active_; }
    // Blocks until every queued write is done (tests, benchmarks, the program's end).
    void Drain();

    // The set-up of the test now configured, as the journal keeps it.
    QJsonObject Setup() const;
    // A program's points by value, without the warm-up row, to compare a journal with.
    static QJsonArray PointsJson(const QVector<data::TestPoint>& rows);
    static QJsonObject TypeJson(const session::Session& session);
    static QJsonObject RecordJson(const session::PointRecord& record);
    static session::PointRecord RecordFromJson(const QJsonObject& json);

signals:
    void writeFailed(const QString& why);

private:
    void PointChanged(int point);
    void ReadingsChanged();

    session::Session& session_;
    data::TDM& tdm_;
    TestWindowState& window_;
    QThread thread_;
    JournalWriter* writer_ = nullptr;
    bool active_ = false;
    std::optional<qint64> continuing_;
    QJsonObject setup_;
    // The value counts last written, per point: a higher count is a new value.
    QMap<int, std::array<int, 3>> counts_;
    // The points the test has left, kept as done.
    QSet<int> done_;
};

} // namespace provixm::execution
