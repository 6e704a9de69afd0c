#pragma once

#include "core/session/rgb.h"

#include <QAbstractTableModel>
#include <QString>
#include <optional>

namespace provixm::data {
class TDM;
class TestBuf;
struct TestPoint;
} // namespace provixm::data

namespace provixm::execution {

class TestWindowState;

// The columns of the test program grid DBGrid, named after their TTestBuf fields.
enum class ProgramColumn {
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
};
inline constexpr int ProgramColumnCount = int(ProgramColumn::PMode) + 1;

// A value of a point kind hidden in the program grid (drawn in the button-face colour on
// button face): the limits of sensitivity and creep points, the measurement count of the
// additional tests and the warm-up run, the time of a counting device test.
bool ConcealedByPointKind(ProgramColumn column, int pointKind);

// The test program grid DBGrid over the working copy TTestBuf: titles, widths and visibility of
// the columns by regime and working mode (from the test window state), the texts of the codes,
// the values hidden by point kind and the colour of the current cell. Only "Кол. Изм." is
// editable. Colours are RGB numbers 0xRRGGBB in BackgroundRgbRole; no role means the grid's own.
class ProgramGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        BackgroundRgbRole = Qt::UserRole + 1, // cell: quint32 0xRRGGBB, or none
        ConcealedRole,                        // cell: the value is drawn invisible
        WidthRole,                            // header: width in pixels, none for auto-fit
        VisibleRole,                          // header: the column is shown
    };

    ProgramGrid(data::TDM& tdm, const TestWindowState& window, QObject* parent = nullptr);

    static QString title(ProgramColumn column);
    // Fixed width in pixels; none where the grid fits the width to the content.
    static std::optional<int> width(ProgramColumn column);
    bool columnVisible(ProgramColumn column) const;

    // Text of a cell; empty for the phase columns, which are check boxes.
    QString text(int row, ProgramColumn column) const;
    // The text a program point shows in this column, wherever a program is listed.
    static QString pointText(const data::TestPoint& p, ProgramColumn column);
    // The point's phase flag a phase column shows as a check box; none for the other columns.
    static bool* phaseFlag(data::TestPoint& p, ProgramColumn column);
    static const bool* phaseFlag(const data::TestPoint& p, ProgramColumn column);
    bool concealed(int row, ProgramColumn column) const;
    // Background of a cell when the grid paints it itself (the "%I" cell); none otherwise.
    std::optional<session::Rgb> background(int row, ProgramColumn column) const;

    // "Внеш. синхр" of the side panel clicked: the frequency column is hidden while it is ticked.
    void DBFregOutAClick(bool checked);

    // The side panel's "Количество энергии" of the current point, and its edit left: an empty
    // text clears the value, a text that is no number is refused (false) and nothing is stored.
    QString currentEnergyText() const;
    bool DBEditEh2Exit(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // Column visibility changed (regime, working mode, "Внеш. синхр").
    void columnsChanged();

private:
    void rowsChanged();

    data::TDM& tdm_;
    data::TestBuf& buf_;
    const TestWindowState& window_;
    bool frequencyHidden_ = false;
};

} // namespace provixm::execution
