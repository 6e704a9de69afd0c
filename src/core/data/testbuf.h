#pragma once

#include "core/data/testpoint.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace provixm::data {

class Dataset;

// ADOTestBuf: the working copy of the loaded test program, read from TTestBuf in PNumPoint1
// order (the warm-up row, number 0, first), with a current row and the calculated columns PU, PI
// and PAngle from the current meter type. Only the measurement count is edited here.
class TestBuf : public QAbstractTableModel {
    Q_OBJECT
public:
    // `tip` is the meter type dataset whose current row feeds PU and PI.
    TestBuf(const QString& connection, const Dataset& tip, QObject* parent = nullptr);

    // The stored columns of TTestBuf followed by the calculated PU, PI, PAngle.
    static const QStringList& columnNames();
    static constexpr int StoredColumns = 22;

    bool open();
    void close();
    bool isOpen() const { return open_; }
    const QString& lastError() const { return error_; }

    const QVector<TestPoint>& rows() const { return rows_; }
    int count() const { return int(rows_.size()); }

    // -1 when the table is empty.
    int currentRow() const { return current_; }
    const TestPoint* current() const;
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(rows_.isEmpty() ? -1 : 0); }
    bool next();
    bool prior();

    // The grid's editable "Кол. Изм." column: written to the file at once.
    bool setCountMeasure(int row, int count);
    // The side panel's energy of a point (kWh): written to the file at once; empty stores null,
    // which reads back as 0.
    bool setEnergy(int row, std::optional<double> energy);

    // Calculated columns; empty when there is no current meter type (PU, PI) or no angle.
    std::optional<double> PU(int row) const;
    std::optional<double> PI(int row) const;
    std::optional<double> PAngle(int row) const;
    // Phase angle in degrees from the power factor and the load character (0 none, 1 L, 2 C).
    static std::optional<double> angleFor(double km, int lc);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    QVariant value(int row, int column) const;

signals:
    void currentRowChanged(int row);

private:
    void typeChanged();

    QString connection_;
    const Dataset& tip_;
    QVector<TestPoint> rows_;
    int current_ = -1;
    bool open_ = false;
    QString error_;
};

} // namespace provixm::data
