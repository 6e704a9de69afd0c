#pragma once

#include <QFrame>

class QCheckBox;
class QLineEdit;

namespace provixm::execution {
class ProgramGrid;
class StandController;
} // namespace provixm::execution

namespace provixm::gui {

class ProgramGridView;

// PMistake of working modes 1 and 2: the test program grid DBGrid and, on its right, the side
// panel PParam with the current point's voltage, current and angle ("Заданные параметры"),
// "Внеш. синхр" and "Ввод фиктивного" ("Доп параметры"), the point's energy ("Количество
// энергии") and its tariff ("Тариф").
class ProgramPanel : public QFrame {
    Q_OBJECT
public:
    explicit ProgramPanel(execution::StandController& controller, QWidget* parent = nullptr);
    ~ProgramPanel() override;

    ProgramGridView* Grid() const { return gridView_; }
    execution::ProgramGrid& Model() const { return *grid_; }
    // The side panel shows the current point and the manual row again.
    void ShowPoint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildSidePanel();

    execution::StandController& c_;
    execution::ProgramGrid* grid_;
    ProgramGridView* gridView_ = nullptr;
    QLineEdit* voltageDisplay_ = nullptr;
    QLineEdit* currentDisplay_ = nullptr;
    QLineEdit* angleDisplay_ = nullptr;
    QCheckBox* externalSyncBox_ = nullptr;
    QCheckBox* fictiveInputBox_ = nullptr;
    QLineEdit* energyEdit_ = nullptr;
    QLineEdit* tariffDisplay_ = nullptr;
};

} // namespace provixm::gui
