#pragma once

#include "core/data/testpoint.h"

#include <QObject>
#include <QVector>

namespace provixm::session {

// The rows of the loaded test program (TTestBuf, sorted by PNumPoint1, the warm-up row first)
// and the row the run control has made current.
class TestPoints : public QObject {
    Q_OBJECT
public:
    explicit TestPoints(QObject* parent = nullptr) : QObject(parent) { setObjectName("TTestBuf"); }

    const QVector<data::TestPoint>& Rows() const { return rows_; }
    int RowCount() const { return int(rows_.size()); }
    int CurrentIndex() const { return current_; }
    // The current row; nullptr when there is none.
    const data::TestPoint* Current() const {
        return current_ >= 0 && current_ < rows_.size() ? &rows_[current_] : nullptr;
    }

    // Replaces the rows; the first row becomes current (none when empty).
    void SetRows(const QVector<data::TestPoint>& rows) {
        rows_ = rows;
        current_ = rows_.isEmpty() ? -1 : 0;
        emit rowsChanged();
        emit currentChanged(current_);
    }
    // Replaces the rows of the same program (edited values) and keeps the current row.
    void UpdateRows(const QVector<data::TestPoint>& rows) {
        if (rows.size() != rows_.size()) {
            SetRows(rows);
            return;
        }
        rows_ = rows;
        emit rowsChanged();
    }
    void SetCurrentIndex(int index) {
        if (current_ == index)
            return;
        current_ = index;
        emit currentChanged(current_);
    }

signals:
    void rowsChanged();
    void currentChanged(int index);

private:
    QVector<data::TestPoint> rows_;
    int current_ = -1;
};

} // namespace provixm::session
