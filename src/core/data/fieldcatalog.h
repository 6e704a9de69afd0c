#pragma once

#include "core/data/fieldrule.h"

#include <QString>
#include <QVector>

namespace provixm::data {

// Every number an operator, a program file or a runner option can set.
enum class Field {
    // The manual parameters row THand.
    HandVoltage,
    HandPerU,
    HandTok,
    HandPerI,
    HandKM,
    HandLC,
    HandAngle,
    HandFreq,
    HandTimeS,
    HandDop,
    HandDopMin,
    HandEnergy,
    // The warm-up of THand.
    WarmupSeconds,
    WarmupPerU,
    WarmupPerI,
    // A point of a test program (TTestPoint, TTestBuf).
    PointPerU,
    PointPerI,
    PointKM,
    PointLC,
    PointFrequency,
    PointTimeS,
    PointMeasureMax,
    PointMeasureMin,
    PointCountMeasure,
    PointEnergy,
    // The warm-up row of the loaded program.
    WarmupPointPerU,
    WarmupPointPerI,
    // A meter type (TTip).
    TipClass,
    TipUnom,
    TipInom,
    TipImax,
    TipReductRate,
    // The delay before each measurement, s.
    DelaySeconds,
    // A meter's register reading typed before and after the counting device test.
    Reading,
    // The number of the next protocol (TProtocol).
    ProtocolNumber,
};

// The one table of the rules of those numbers.
class FieldCatalog {
public:
    static const FieldRule& Rule(Field field);
    // The rule of a stored column; nullptr for a column without one. A column of THand used by
    // the manual panel and the warm-up group is found by its own name.
    static const FieldRule* Find(const QString& table, const QString& column);
    static QVector<Field> All();

    // The measuring time's upper end: 1000 revolutions when the operator counts them (telemetry
    // output 2), else the field's own 1800 s.
    static double TimeSMaximum(int telemetryOutput);
    static constexpr int ManualCountingOutput = 2;
    static constexpr double ManualCountingMaximum = 1000;
};

} // namespace provixm::data
