#pragma once

#include "core/data/fieldcatalog.h"

#include <QFrame>
#include <array>

class QGroupBox;
class QRadioButton;
class QStackedWidget;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

class FieldNumberEdit;
class RadioGroup;

// PRegim: the group "Режимы работы" with the five regime buttons, and beside it the panel of the
// checked regime (PHPower, PHMistakeCH, PHMistakePR, PHKalib, PHEnergy) with its choices and the
// fields bound to the manual parameters row THand. Choices go to the core; leaving a field
// stores the row.
class RegimePanel : public QFrame {
    Q_OBJECT
public:
    explicit RegimePanel(execution::StandController& controller, QWidget* parent = nullptr);

    // Mirrors the core: buttons, the panel shown, the groups' items, visibility and locks.
    void ShowState();

private:
    QWidget* BuildPower();
    QWidget* BuildMeterError();
    QWidget* BuildConverter();
    QWidget* BuildCalibrator();
    QWidget* BuildEnergy();
    FieldNumberEdit* Field(const char* name, data::Field field);

    execution::StandController& c_;
    QGroupBox* regimeGroup_ = nullptr;
    std::array<QRadioButton*, 5> buttons_{};
    QStackedWidget* panels_ = nullptr;
    RadioGroup* powerTimeChoice_ = nullptr;
    RadioGroup* telemetryOutputChoice_ = nullptr;
    RadioGroup* converterTimeChoice_ = nullptr;
    RadioGroup* shownPowerChoice_ = nullptr;
    QWidget* telemetryOutputPanel_ = nullptr;
    QGroupBox* meterErrorParameters_ = nullptr;
    QGroupBox* converterErrorParameters_ = nullptr;
    FieldNumberEdit* measuringTimeEdit_ = nullptr;
};

} // namespace provixm::gui
