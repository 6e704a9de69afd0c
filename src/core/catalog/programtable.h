#pragma once

#include "core/catalog/testprogram.h"
#include "core/data/tiprecord.h"
#include "core/session/rgb.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <optional>

namespace provixm::catalog {

// The columns of the program editor's point grid: those of the main program's grid, then the
// voltage, current and angle calculated for the chosen meter type, then the counting device's
// energy and tariff.
enum class PointColumn {
    PNumPoint1,
    PPersentU,
    PPhaseUA,
    PPhaseUB,
    PPhaseUC,
    PPersentI,
    PPhaseIA,
    PPhaseIB,
    PPhaseIC,
    PKM,
    PLC,
    PFrequency,
    PTimeS,
    PMeasureMax,
    PMeasureMin,
    PCountMeasure,
    PMode,
    PU,
    PI,
    PAngle,
    PEnergy,
    PTarif,
};
inline constexpr int PointColumnCount = int(PointColumn::PTarif) + 1;

// The points of the program being edited, as a table: texts and codes as the main program's
// grid shows them, the "%I" cell coloured by the current for the chosen type, only the fields a
// point's kind uses editable (energy and tariff for the counting device, limits for error and
// counting device points). Edits change the program in memory; the store writes it.
class ProgramTable : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        BackgroundRgbRole = Qt::UserRole + 1, // quint32 0xRRGGBB, or none
        ChoicesRole,                          // QStringList of a coded column's texts
    };

    explicit ProgramTable(QObject* parent = nullptr);

    void setProgram(const TestProgram& program);
    // The program with the points numbered 1..n in their order.
    const TestProgram& program() const { return program_; }
    TestProgram& programForEdit() { return program_; }
    // The type the calculated columns and the current colour use; none leaves them empty.
    void setTip(const std::optional<data::TipRecord>& tip);
    const std::optional<data::TipRecord>& tip() const { return tip_; }

    bool isModified() const { return modified_; }
    void setModified(bool modified);

    // A default point appended, or inserted before `row`; returns its row.
    int addPoint();
    int insertPoint(int row);
    bool removePoint(int row);
    // Moves the point one place up (-1) or down (+1); false at an end.
    bool movePoint(int row, int delta);

    static QString title(PointColumn column);
    QString text(int row, PointColumn column) const;
    // The value is not used by the point's kind: shown empty and not editable.
    bool concealed(int row, PointColumn column) const;
    std::optional<session::Rgb> background(int row, PointColumn column) const;
    static QStringList choices(PointColumn column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void modifiedChanged(bool modified);

private:
    bool setText(data::TestPoint& p, PointColumn column, const QString& text);
    void touched();

    TestProgram program_;
    std::optional<data::TipRecord> tip_;
    bool modified_ = false;
};

} // namespace provixm::catalog
