#pragma once

namespace provixm::reports {

// Which kind of error test the test window has chosen (its radio buttons RBMeasureCH and
// RBMeasureP); it decides which templates are offered outside manual mode.
enum class MeasureKind {
    None,
    MeterError,     // "Определение погрешности счетчика"
    ConverterError, // "Определение погрешности преобразователя"
};

} // namespace provixm::reports
