#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

namespace provixm::data {

// One table of the database file read with "select * from" into memory (a static cursor: the
// rows stay as they were at open until the next open), with a current row and the edit, append
// and post of a data-aware form. Every statement binds its values. After a post the row is read
// back from the file, so an engine-assigned PIndex is known at once.
class Dataset : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    Dataset(const QString& table, const QString& connection, QObject* parent = nullptr);

    const QString& table() const { return table_; }
    State state() const { return state_; }
    bool isOpen() const { return state_ != State::Inactive; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    // The engine's message of the last failed operation.
    const QString& lastError() const { return error_; }

    // Kept across opens; applied to the rows in memory (the current record stays current).
    void setSort(const QString& column, bool ascending = true);
    // Rows limited to those whose `detailColumn` equals the master's current PIndex; re-read
    // whenever the master moves or posts. Appended rows take the master's key.
    void setMaster(Dataset* master, const QString& detailColumn);

    bool open();
    void close();

    int count() const { return int(rows_.size()); }
    const QStringList& columns() const { return columns_; }
    int columnIndex(const QString& column) const { return columns_.indexOf(column); }
    QVariant value(int row, const QString& column) const;
    // The current row (with its pending edits); null when there is no current row.
    QVariant value(const QString& column) const;
    std::optional<qint64> key() const;

    // -1 means no current row. Moving away from an edited row posts it first.
    int currentRow() const { return current_; }
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(rows_.isEmpty() ? -1 : 0); }
    bool next();
    bool prior();
    bool locate(const QString& column, const QVariant& value);

    bool edit();
    bool append();
    // Puts the current row into edit state when it is browsed.
    bool setValue(const QString& column, const QVariant& value);
    bool post();
    void cancel();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Edits a cell and posts it at once.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The current row moved (after open, scroll, locate, append, delete of the row).
    void currentRowChanged(int row);
    // The current record was posted.
    void posted(int row);

private:
    bool fail(const QSqlQuery& q);
    // Writes the edited or appended row; `changed` is false for an edit that changed nothing.
    bool write(QSqlDatabase& db, qint64* key, bool* changed);
    bool reread(int row, qint64 key);
    void applySort();
    void masterChanged();
    void setCurrent(int row);

    QString table_;
    QString connection_;
    QStringList columns_;
    QVector<QVector<QVariant>> rows_;
    QVector<QVariant> original_;
    int current_ = -1;
    State state_ = State::Inactive;
    QString error_;
    QString sortColumn_;
    bool sortAscending_ = true;
    Dataset* master_ = nullptr;
    QString detailColumn_;
};

} // namespace provixm::data
