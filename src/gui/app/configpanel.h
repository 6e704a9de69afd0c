#pragma once

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QStackedWidget;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

class FieldNumberEdit;
class LookupCombo;

// The group "Конфигурация теста" of the main window: meter type, test program, places, warm-up
// run and delay before measurement, and the chosen type's parameters. It shows the core's state
// and hands the operator's choices to the main window's life cycle.
class ConfigPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit ConfigPanel(execution::StandController& controller, QWidget* parent = nullptr);

    // Everything shown again from the core (after the main window's creation).
    void ShowState();

private:
    QWidget* BuildChoices();
    QWidget* BuildWarmup();
    QWidget* BuildDelay();
    QWidget* BuildTypeParameters();
    void ShowPlaces();
    void ShowTypeParameters();
    void ShowWarmupSwitch();
    void PaintWarmupCurrent();
    void PlaceChanged();

    execution::StandController& c_;
    LookupCombo* DBTipF_ = nullptr;
    LookupCombo* DBLTest_ = nullptr;
    QLabel* LTable_ = nullptr;
    QListWidget* CBUseCh_ = nullptr;
    QCheckBox* CBProgon_ = nullptr;
    FieldNumberEdit* DBTimeSProg_ = nullptr;
    FieldNumberEdit* DBperUProg_ = nullptr;
    FieldNumberEdit* DBPerIProg_ = nullptr;
    QCheckBox* EHTipCH_ = nullptr;
    QSpinBox* EHCountSec_ = nullptr;
    QComboBox* DBinstrument_ = nullptr;
    QComboBox* DBComboBoxEh3_ = nullptr;
    QComboBox* DBComboBoxEh2_ = nullptr;
    QLineEdit* DBUnom_ = nullptr;
    QLineEdit* DBInom_ = nullptr;
    QLineEdit* DBNumberEditEh1_ = nullptr;
    QStackedWidget* Notebook1_ = nullptr;
    QLineEdit* DBEditEh3_ = nullptr;
    QComboBox* DBComboBoxEh1_ = nullptr;
    QComboBox* DBComboBoxEh4_ = nullptr;
    QComboBox* DBComboBoxEh5_ = nullptr;
};

} // namespace provixm::gui
