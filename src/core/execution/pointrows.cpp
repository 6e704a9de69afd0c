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
    connect(&testBuf_, &data::TestBuf::dataChanged, this, &PointRows::TakeEdits);
}

void PointRows::Reload() {
    session_.Points.SetRows(testBuf_.rows());
    testBuf_.setCurrentRow(session_.Points.CurrentIndex());
    currentMoved(session_.Points.CurrentIndex());
}

void PointRows::TakeEdits() {
    session_.Points.UpdateRows(testBuf_.rows());
}

bool PointRows::SetCountMeasure(int index, int count) {
    return testBuf_.setCountMeasure(index, count);
}

int PointRows::Count() const {
    return session_.Points.RowCount();
}

int PointRows::CurrentIndex() const {
    return session_.Points.CurrentIndex();
}

void PointRows::MoveTo(int index) {
    if (index < 0 || index >= Count())
        return;
    session_.Points.SetCurrentIndex(index);
}

bool PointRows::Next() {
    if (CurrentIndex() + 1 >= Count())
        return false;
    MoveTo(CurrentIndex() + 1);
    return true;
}

bool PointRows::Prior() {
    if (CurrentIndex() <= 0)
        return false;
    MoveTo(CurrentIndex() - 1);
    return true;
}

void PointRows::currentMoved(int index) {
    if (testBuf_.isOpen() && testBuf_.currentRow() != index)
        testBuf_.setCurrentRow(index);
    const data::TestPoint* point = session_.Points.Current();
    session_.setCurrentRowMode(point ? point->PMode : data::PointKind::Error);
}

} // namespace provixm::execution
