/*
 * Holds a table's rows in memory as a Qt model and writes one edited or appended row at a time
 * back to the file. edit or append starts a change, setValue alters only the memory, and post
 * writes it and reads the row back, while cancel restores the earlier state. Moving to another row
 * goes through setCurrentRow, which posts first, so at most one row is pending. A detail set
 * listens to its master's signals and reopens with the master's key, and its own signals carry the
 * change on to sets below it.
 */
#include "core/data/dataset.h"

#include "core/data/dbconnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <numeric>

namespace provixm::data {

namespace {
const QString KeyColumn = QStringLiteral("PIndex");

// Tells by the stored type, not the content: a text "12" is no number here and is compared as
// text.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Nulls first, numbers by value, texts without regard to case.
int compareValues(const QVariant& a, const QVariant& b) {
    // A null gives 0 and a value 1, so null against value is -1 and two nulls are equal.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const int c = a.toString().compare(b.toString(), Qt::CaseInsensitive);
    // Texts that differ only in case are told apart here, so "abc" and "ABC" sort together but are
    // not equal, and locate does not take one for the other.
    return c ? c : a.toString().compare(b.toString());
}
} // namespace

Dataset::Dataset(const QString& table, const QString& connection, QObject* parent)
    : QAbstractTableModel(parent), table_(table), connection_(connection) {}

void Dataset::setSort(const QString& column, bool ascending) {
    sortColumn_ = column;
    sortAscending_ = ascending;
    // A closed set only remembers the order; open applies it after reading.
    if (isOpen()) {
        beginResetModel();
        applySort();
        endResetModel();
    }
}

void Dataset::setMaster(Dataset* master, const QString& detailColumn) {
    if (master_)
        disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    detailColumn_ = detailColumn;
    // posted is needed besides currentRowChanged because an appended master row has no PIndex
    // until it is posted; only then can the detail rows be found by it. The rows are not read here
    // but at the next open or master signal.
    if (master_) {
        connect(master_, &Dataset::currentRowChanged, this, &Dataset::masterChanged);
        connect(master_, &Dataset::posted, this, &Dataset::masterChanged);
    }
}

bool Dataset::fail(const QSqlQuery& q) {
    error_ = DbConnection::EngineMessage(q.lastError());
    return false;
}

bool Dataset::open() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString sql = QStringLiteral("select * from ") + table_;
    std::optional<qint64> masterKey;
    if (master_) {
        masterKey = master_->key();
        sql += QStringLiteral(" where ") + detailColumn_ + QStringLiteral(" = ?");
    }
    if (!q.prepare(sql))
        return fail(q);
    // A master without a key binds a null. In SQL "= NULL" is true for no row, so the detail set
    // opens empty but with its columns known.
    if (master_)
        q.addBindValue(masterKey ? QVariant(*masterKey) : QVariant());
    if (!q.exec())
        return fail(q);
    // The model is touched only from here on, so a failed statement leaves the earlier rows and
    // state as they were.
    beginResetModel();
    const QSqlRecord rec = q.record();
    columns_.clear();
    for (int i = 0; i < rec.count(); ++i)
        columns_ << rec.fieldName(i);
    rows_.clear();
    while (q.next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row[i] = q.value(i);
        rows_.push_back(std::move(row));
    }
    state_ = State::Browse;
    // The old index belongs to the rows just replaced, so applySort must not carry it along.
    current_ = -1;
    applySort();
    current_ = rows_.isEmpty() ? -1 : 0;
    endResetModel();
    error_.clear();
    // Sent even when the index is the same as before, since the record behind it may be another
    // one and detail sets must follow.
    emit currentRowChanged(current_);
    return true;
}

void Dataset::close() {
    if (!isOpen())
        return;
    beginResetModel();
    rows_.clear();
    original_.clear();
    current_ = -1;
    state_ = State::Inactive;
    endResetModel();
}

void Dataset::applySort() {
    if (sortColumn_.isEmpty() || rows_.isEmpty())
        return;
    const int c = columnIndex(sortColumn_);
    if (c < 0)
        return;
    QVector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    // Row numbers are sorted, not the rows themselves, which shows where the current row went.
    // Values 30, 10, 20 give the order 1, 2, 0, so a current row 0 becomes row 2. Descending order
    // reverses the test, not the result, so equal rows keep their sequence.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int r = compareValues(rows_[a][c], rows_[b][c]);
        return sortAscending_ ? r < 0 : r > 0;
    });
    QVector<QVector<QVariant>> sorted;
    sorted.reserve(rows_.size());
    int newCurrent = -1;
    for (int i = 0; i < order.size(); ++i) {
        if (order[i] == current_)
            newCurrent = i;
        // The rows are moved out only after the sort has finished, as its comparisons still read
        // them.
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);
    current_ = newCurrent;
}

void Dataset::masterChanged() {
    if (!isOpen())
        return;
    // A pending child row is posted under its old parent before the rows follow the new one.
    if (isEditing() && !post())
        cancel();
    open();
}

QVariant Dataset::value(int row, const QString& column) const {
    const int c = columnIndex(column);
    if (row < 0 || row >= rows_.size() || c < 0)
        return {};
    return rows_[row][c];
}

QVariant Dataset::value(const QString& column) const {
    return value(current_, column);
}

std::optional<qint64> Dataset::key() const {
    const QVariant v = value(KeyColumn);
    // An appended row has no key until it is posted.
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

void Dataset::setCurrent(int row) {
    if (row == current_)
        return;
    current_ = row;
    emit currentRowChanged(current_);
}

bool Dataset::setCurrentRow(int row) {
    if (!isOpen() || row < -1 || row >= rows_.size())
        return false;
    if (row == current_)
        return true;
    // post leaves the rows in their places and does not sort again, so `row` still means the same
    // record afterwards. When it fails the current row stays, with its edits pending.
    if (isEditing() && !post())
        return false;
    setCurrent(row);
    return true;
}

bool Dataset::next() {
    return current_ + 1 < rows_.size() && setCurrentRow(current_ + 1);
}

bool Dataset::prior() {
    return current_ > 0 && setCurrentRow(current_ - 1);
}

bool Dataset::locate(const QString& column, const QVariant& value) {
    const int c = columnIndex(column);
    if (c < 0 || value.isNull())
        return false;
    for (int r = 0; r < rows_.size(); ++r)
        if (compareValues(rows_[r][c], value) == 0)
            return setCurrentRow(r);
    return false;
}

bool Dataset::edit() {
    if (state_ == State::Edit || state_ == State::Insert)
        return true;
    if (state_ != State::Browse || current_ < 0)
        return false;
    // The copy serves twice: post compares with it to find the changed columns, and cancel puts it
    // back.
    original_ = rows_[current_];
    state_ = State::Edit;
    return true;
}

bool Dataset::append() {
    if (!isOpen() || (isEditing() && !post()))
        return false;
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    QVector<QVariant> values(columns_.size());
    // The master's key is filled in now, so the row stays with this parent even if the master
    // moves before the post.
    if (master_) {
        const int c = columnIndex(detailColumn_);
        if (c >= 0 && master_->key())
            values[c] = *master_->key();
    }
    rows_.push_back(values);
    endInsertRows();
    original_.clear();
    state_ = State::Insert;
    // setCurrentRow would try to post here, as the state is already Insert; setCurrent only moves
    // and signals.
    setCurrent(row);
    return true;
}

bool Dataset::setValue(const QString& column, const QVariant& value) {
    const int c = columnIndex(column);
    // PIndex is assigned by the engine and identifies the row in the update, so it cannot be set.
    // edit() also succeeds on a row already being edited or appended.
    if (c < 0 || column == KeyColumn || !edit())
        return false;
    rows_[current_][c] = value;
    emit dataChanged(index(current_, c), index(current_, c));
    return true;
}

bool Dataset::post() {
    if (!isEditing())
        return isOpen();
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    const QVector<QVariant>& row = rows_[current_];
    const int keyCol = columnIndex(KeyColumn);
    qint64 k = 0;
    if (state_ == State::Insert) {
        QStringList names, marks;
        QVariantList binds;
        // Nulls are left out so that the table's own defaults apply to them.
        for (int c = 0; c < columns_.size(); ++c)
            if (c != keyCol && !row[c].isNull())
                names << columns_[c], marks << QStringLiteral("?"), binds << row[c];
        // With no value at all an empty column list would not be valid SQL, hence "default
        // values".
        const QString sql =
            names.isEmpty()
                ? QStringLiteral("insert into %1 default values").arg(table_)
                : QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(table_, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (!q.prepare(sql))
            return fail(q);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            return fail(q);
        k = q.lastInsertId().toLongLong();
    } else {
        QStringList sets;
        QVariantList binds;
        for (int c = 0; c < columns_.size(); ++c)
            if (c != keyCol && (row[c] != original_[c] || row[c].isNull() != original_[c].isNull()))
                sets << columns_[c] + QStringLiteral(" = ?"), binds << row[c];
        k = original_[keyCol].toLongLong();
        // An edit that changed nothing runs no statement but still ends the edit and signals
        // posted.
        if (!sets.isEmpty()) {
            if (!q.prepare(QStringLiteral("update %1 set %2 where PIndex = ?")
                               .arg(table_, sets.join(QStringLiteral(", ")))))
                return fail(q);
            for (const QVariant& v : binds)
                q.addBindValue(v);
            q.addBindValue(k);
            if (!q.exec())
                return fail(q);
        }
    }
    // Each failure above returns before this line, so the row stays in edit or insert state with
    // its values and can be corrected or cancelled.
    state_ = State::Browse;
    original_.clear();
    reread(current_, k);
    emit posted(current_);
    return true;
}

bool Dataset::reread(int row, qint64 key) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("select * from %1 where PIndex = ?").arg(table_));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return fail(q);
    // Values are taken by position, which relies on "select *" giving the columns in the same
    // order as at open.
    for (int c = 0; c < columns_.size(); ++c)
        rows_[row][c] = q.value(c);
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
    return true;
}

void Dataset::cancel() {
    if (state_ == State::Edit) {
        rows_[current_] = original_;
        emit dataChanged(index(current_, 0), index(current_, int(columns_.size()) - 1));
    } else if (state_ == State::Insert) {
        const int row = current_;
        beginRemoveRows({}, row, row);
        rows_.removeAt(row);
        endRemoveRows();
        current_ = -2; // forces the signal below
        // The state must leave Insert before the signal, so that listeners do not find a pending
        // row that is gone. With three rows and an appended row 3, the removal leaves three and
        // row 2 becomes current.
        state_ = State::Browse;
        setCurrent(rows_.isEmpty() ? -1 : std::min(row, int(rows_.size()) - 1));
    }
    original_.clear();
    if (isOpen())
        state_ = State::Browse;
}

int Dataset::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so a valid parent has none.
    return parent.isValid() ? 0 : int(rows_.size());
}

int Dataset::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant Dataset::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return rows_.value(index.row()).value(index.column());
}

QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return columns_.value(section);
    return section + 1;
}

Qt::ItemFlags Dataset::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && columns_.value(index.column()) != KeyColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

bool Dataset::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Moving to the cell's row first posts a pending change elsewhere. If the final post fails,
    // the row stays in edit state with the new value.
    if (!setCurrentRow(index.row()) || !setValue(columns_.value(index.column()), value))
        return false;
    return post();
}

} // namespace provixm::data
