#pragma once

#include <QObject>

namespace provixm::data {
class TestBuf;
}
namespace provixm::session {
class Session;
}

namespace provixm::execution {

// Keeps the run's point rows (the session's Points, which the run control and the result
// handlers read) in step with the data module's working copy TTestBuf (which the point grid
// shows and edits). Points is the source of truth while a test runs; rows are copied from
// TTestBuf after loading and after an edit of the grid, and the current row is mirrored both
// ways. CurrentRowMode follows the current row.
class PointRows : public QObject {
    Q_OBJECT
public:
    PointRows(session::Session& session, data::TestBuf& testBuf, QObject* parent = nullptr);

    // The rows copied from TTestBuf; the first row current.
    void reload();
    // The grid's edits copied; the current row stays.
    void takeEdits();
    // "Кол. Изм." of a row written to TTestBuf and the run's rows.
    bool setCountMeasure(int index, int count);

    int count() const;
    int currentIndex() const;
    void moveTo(int index);
    bool next();
    bool prior();

private:
    void currentMoved(int index);

    session::Session& session_;
    data::TestBuf& testBuf_;
};

} // namespace provixm::execution
