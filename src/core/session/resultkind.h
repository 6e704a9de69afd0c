#pragma once

namespace provixm::session {

// Which result handler takes the stand's type-8 messages, selected by the acknowledged reply key.
enum class ResultKind {
    None = 0,
    Power = 1,           // "CP"
    MeterError = 2,      // "CE"
    ManualTelemetry = 3, // "SCEI"
    Sensitivity = 4,     // "ЧC1"
    Creep = 5,           // "CC1"
    ConverterError = 6,  // "ПHЧ"
    Calibrator = 7,      // "CLB"
    Counter = 8,         // "EL": counting device test and energy output
    CounterFinished = 9, // the output has ended; no handler takes later messages
};

constexpr int ToNumber(ResultKind kind) {
    return static_cast<int>(kind);
}
constexpr ResultKind ResultKindFromNumber(int number) {
    return static_cast<ResultKind>(number);
}

} // namespace provixm::session
