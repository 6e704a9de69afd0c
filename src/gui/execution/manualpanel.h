#pragma once

#include "core/data/fieldcatalog.h"

#include <QFrame>
#include <array>

class QCheckBox;
class QComboBox;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

class FieldNumberEdit;

// PHand of manual mode: voltage, current, power factor with load character and angle,
// frequency with "Внеш. синхр.", the phase boxes and "Ввод фиктивного", all on the manual
// parameters row THand. While the operator types, the core keeps the power factor, load
// character and angle consistent and colours the current fields; leaving a field stores the
// row with its empty fields as 0.
class ManualPanel : public QFrame {
    Q_OBJECT
public:
    explicit ManualPanel(execution::StandController& controller, QWidget* parent = nullptr);

    // The load character and the current colours shown again from the row.
    void ShowRow();

private:
    QWidget* BuildVoltage();
    QWidget* BuildCurrent();
    QWidget* BuildPowerFactor();
    QWidget* BuildFrequency();
    FieldNumberEdit* Field(const char* name, data::Field field);
    QCheckBox* Phase(const char* name, const char* column, const QString& caption);
    // The typed text goes into the row at once, so that the rules see it.
    void Typed(FieldNumberEdit* edit);
    void PaintCurrent();

    execution::StandController& c_;
    FieldNumberEdit* currentEdit_ = nullptr;
    FieldNumberEdit* currentPercentEdit_ = nullptr;
    FieldNumberEdit* powerFactorEdit_ = nullptr;
    FieldNumberEdit* angleEdit_ = nullptr;
    FieldNumberEdit* frequencyEdit_ = nullptr;
    QComboBox* loadCharacterBox_ = nullptr;
    QCheckBox* externalSyncBox_ = nullptr;
    QCheckBox* fictiveInputBox_ = nullptr;
    std::array<std::pair<QCheckBox*, const char*>, 6> phases_{};
    int phaseCount_ = 0;
};

} // namespace provixm::gui
