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
    LookupCombo* meterTypeBox_ = nullptr;
    LookupCombo* programBox_ = nullptr;
    QLabel* placesLabel_ = nullptr;
    QListWidget* placesList_ = nullptr;
    QCheckBox* warmupSwitch_ = nullptr;
    FieldNumberEdit* warmupSecondsEdit_ = nullptr;
    FieldNumberEdit* warmupVoltageEdit_ = nullptr;
    FieldNumberEdit* warmupCurrentEdit_ = nullptr;
    QCheckBox* delaySwitch_ = nullptr;
    QSpinBox* delaySecondsBox_ = nullptr;
    QComboBox* instrumentBox_ = nullptr;
    QComboBox* connectionBox_ = nullptr;
    QComboBox* energyBox_ = nullptr;
    QLineEdit* nominalVoltageEdit_ = nullptr;
    QLineEdit* nominalCurrentEdit_ = nullptr;
    QLineEdit* maximumCurrentEdit_ = nullptr;
    QStackedWidget* typeKindPages_ = nullptr;
    QLineEdit* meterConstantEdit_ = nullptr;
    QComboBox* activeUnitBox_ = nullptr;
    QComboBox* reactiveUnitBox_ = nullptr;
    QComboBox* outputRangeBox_ = nullptr;
};

} // namespace provixm::gui
