#pragma once

#include <QAbstractTableModel>

namespace provixm::session {
class ResultTable;
class Session;
} // namespace provixm::session

namespace provixm::gui {

// One channel table of manual mode (RXchan1..RXchan3) as a read-only table: "№ Точки",
// "Результат", "Среднее", "СКО", all centred, with "Результат" coloured by the core's
// out-of-limits rule for the checked regime. Rows are inserted one by one as the core appends
// them; emptying the table resets the model.
class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ID, Result, Middle, SKO, ColumnCount };

    ResultTableModel(session::ResultTable& table, session::Session& session,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void RowAppended(int index);
    void Cleared();
    // The checked regime decides whether a value outside its limits is marked.
    void RegimeChanged();

    session::ResultTable& table_;
    session::Session& session_;
    // Rows announced to the views; the table itself may already hold the next one.
    int rows_ = 0;
};

} // namespace provixm::gui
