#pragma once

#include "core/execution/sourcesetup.h"

namespace provixm::execution {

// The programs that bring the stand into a regime at the first point: each sends the full
// source set-up, then the regime's own steps, and ends waiting for the regime's key.
class FirstPointPrograms : public SourceSetup {
public:
    using SourceSetup::SourceSetup;

    // "Измерение мощности": ends with "mode" awaiting "CP".
    bool StartPowerMeasurement(const PointParameters& p);
    // "Калибратор мощности": ends with "mode" awaiting "CLB".
    bool StartCalibrator(const PointParameters& p);
    // "Выдача энергии" and the start of a counting device test: ends awaiting "EL".
    bool StartEnergyOutput(const PointParameters& p);
    // "Определение погрешности преобразователя": ends awaiting "ПHЧ".
    bool StartConverterError(const PointParameters& p);
    // "Определение погрешности счетчика": ends awaiting "CE", "ЧC1", "CC1" or, with the
    // manual telemetry output, "SCEI".
    bool StartMeterError(const PointParameters& p);

private:
    void timeChoiceStep(const PointParameters& p);
    void fictiveStep(const PointParameters& p);
};

} // namespace provixm::execution
