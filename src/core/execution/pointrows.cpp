/*
 * Keeps the rows and the current index of the session's Points and of the test buffer equal. Moves
 * are made on Points, whose currentChanged signal runs currentMoved to pass the index to the
 * buffer and the point's mode to the session. Edits travel the other way, from the buffer to
 * Points.
 */
#include "pointrows.h"

#include "core/data/testbuf.h"
#include "core/session/session.h"

namespace provixm::execution {

PointRows::PointRows(session::Session& session, data::TestBuf& testBuf, QObject* parent)
    : QObject(parent), session_(session), testBuf_(testBuf) {
    connect(&session_.Points, &session::TestPoints::currentChanged, this, &PointRows::currentMoved);
    // The operator picks a point in the grid.
    connect(&testBuf_, &data::TestBuf::currentRowChanged, this,
            [this](int row) { session_.Points.SetCurrentIndex(row); });
    connect(&testBuf_, &data::TestBuf::dataChanged, this, &PointRows::takeEdits);
}

void PointRows::reload() {
    session_.Points.SetRows(testBuf_.rows());
    testBuf_.setCurrentRow(session_.Points.CurrentIndex());
    // Called directly so that the mode is taken from the new rows even when the index is the same
    // as before.
    currentMoved(session_.Points.CurrentIndex());
}

void PointRows::takeEdits() {
    session_.Points.UpdateRows(testBuf_.rows());
}

bool PointRows::setCountMeasure(int index, int count) {
    return testBuf_.setCountMeasure(index, count);
}

int PointRows::count() const {
    return session_.Points.RowCount();
}

int PointRows::currentIndex() const {
    return session_.Points.CurrentIndex();
}

void PointRows::moveTo(int index) {
    if (index < 0 || index >= count())
        return;
    session_.Points.SetCurrentIndex(index);
}

bool PointRows::next() {
    if (currentIndex() + 1 >= count())
        return false;
    moveTo(currentIndex() + 1);
    return true;
}

bool PointRows::prior() {
    if (currentIndex() <= 0)
        return false;
    moveTo(currentIndex() - 1);
    return true;
}

void PointRows::currentMoved(int index) {
    // The comparison keeps the two current-row signals from setting each other again and again.
    if (testBuf_.isOpen() && testBuf_.currentRow() != index)
        testBuf_.setCurrentRow(index);
    const data::TestPoint* point = session_.Points.Current();
    // With no current point, as in an empty table, the mode falls back to Error.
    session_.setCurrentRowMode(point ? point->PMode : data::PointKind::Error);
}

} // namespace provixm::execution
