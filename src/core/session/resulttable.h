#pragma once

#include <QObject>
#include <QString>
#include <QVector>
#include <optional>

namespace provixm::session {

// One value of a channel in manual mode, as the channel table shows it.
struct ResultRow {
    int ID = 0;                // number of the value, "№ Точки"
    double Result = 0;         // "Результат"
    double Middle = 0;         // "Среднее"
    double SKO = 0;            // "СКО"
    std::optional<double> max; // limits of the value; empty for single-value regimes
    std::optional<double> min;

    bool operator==(const ResultRow&) const = default;
};

// A channel's result table of manual mode (RXchan1..RXchan3): one row per value.
class ResultTable : public QObject {
    Q_OBJECT
public:
    explicit ResultTable(const QString& name, QObject* parent = nullptr) : QObject(parent) {
        setObjectName(name);
    }

    const QVector<ResultRow>& Rows() const { return rows_; }
    int RowCount() const { return int(rows_.size()); }

    void Append(const ResultRow& row) {
        rows_.append(row);
        emit rowAppended(int(rows_.size()) - 1);
    }
    // Closing and reopening the table empties it.
    void Clear() {
        rows_.clear();
        emit cleared();
    }

signals:
    void rowAppended(int index);
    void cleared();

private:
    QVector<ResultRow> rows_;
};

} // namespace provixm::session
