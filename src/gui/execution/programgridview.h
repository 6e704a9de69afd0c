#pragma once

#include <QTableView>

namespace provixm::execution {
class ProgramGrid;
class StandController;
} // namespace provixm::execution

namespace provixm::gui {

// DBGrid: the test program grid over the core's ProgramGrid, one row per TTestBuf point with a
// row indicator at the current point. Columns take the core's titles, widths and visibility;
// cells its colours, the values it hides by point kind drawn invisible on button face, and the
// phase flags as centred check marks. Only "Кол. Изм." is edited. Picking a row makes it the
// current point.
class ProgramGridView : public QTableView {
    Q_OBJECT
public:
    ProgramGridView(execution::StandController& controller, execution::ProgramGrid& grid,
                    QWidget* parent = nullptr);

    // Widths and visibility of the columns from the core.
    void ApplyColumns();
    // Selects the run's current point.
    void ShowCurrentPoint();

    // Wide enough for every shown column without a horizontal scroll bar, so that the test
    // window opens showing the whole program.
    QSize sizeHint() const override;

private:
    execution::StandController& c_;
    execution::ProgramGrid& grid_;
    // Sum of the shown columns' widths as ApplyColumns set them.
    int columnsWidth_ = 0;
};

} // namespace provixm::gui
