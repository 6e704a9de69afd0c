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

    ProgramGridView* Grid() const { return DBGrid_; }
    execution::ProgramGrid& Model() const { return *grid_; }
    // The side panel shows the current point and the manual row again.
    void ShowPoint();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildSidePanel();

    execution::StandController& c_;
    execution::ProgramGrid* grid_;
    ProgramGridView* DBGrid_ = nullptr;
    QLineEdit* DBVoltM_ = nullptr;
    QLineEdit* DBTokM_ = nullptr;
    QLineEdit* DBAngleM_ = nullptr;
    QCheckBox* DBFregOutA_ = nullptr;
    QCheckBox* DBFictiveA_ = nullptr;
    QLineEdit* DBEditEh2_ = nullptr;
    QLineEdit* DBEditEh1_ = nullptr;
};

} // namespace provixm::gui
