#pragma once

#include "core/data/runjournalstore.h"
#include "core/session/pointresultstore.h"

#include <QMap>
#include <QString>
#include <optional>

namespace provixm::execution {

class StandController;

// Takes an automatic verification or adjustment cut off by a crash back from the run journal:
// the main window's configuration of the test, its finished points shown as they were measured,
// and the start that goes on at the first point not finished, measured again from its first
// value. The desktop program and the runner continue a test through it.
class JournalResume {
public:
    JournalResume(StandController& controller, const data::RunJournalStore::Header& header);

    // "Найден незавершенный тест: …. Продолжить?" for the operator.
    QString OfferText() const;
    // Points finished and points of the test (without the warm-up).
    int PointsDone() const;
    int PointsTotal() const;

    // The journal's meter type, program, places and delay selected, the warm-up not repeated:
    // what the main window's configuration held when the test started. False with `why`.
    bool Configure(QString* why);
    // Once the working mode is set: the journal's regime and telemetry output, the type and the
    // program compared by value, the finished points taken over and the readings entered
    // before. False with `why` when the test cannot be continued.
    bool Prepare(QString* why);
    // The finished points shown in the point table (the start clears it, so it is shown again).
    void ShowRestored();
    // Starts the test at the first unfinished point and notes the continuation in the journal.
    void Start();

    int StartRow() const { return row_; }
    const data::RunJournalStore::Header& Header() const { return header_; }

private:
    StandController& c_;
    data::RunJournalStore::Header header_;
    QMap<int, data::RunJournalStore::PointState> points_;
    QMap<int, session::PointRecord> restored_;
    int row_ = -1;
};

} // namespace provixm::execution
