#pragma once

#include "core/execution/handvalues.h"
#include "core/execution/regimechoices.h"

#include <QString>
#include <QVector>

namespace provixm::data {
struct TestPoint;
}

namespace provixm::execution {

// The ranges the editors of the windows enforce on the source values, checked again for every
// value that reaches the stand from elsewhere (command-line options, program rows of a database
// edited by another program), so that nothing outside them, and nothing non-finite, is sent.
// Each check gives an empty text when the values fit, else the message naming the first value
// that does not.
class SourceLimits {
public:
    // The warm-up run: 0 to 3600 s, 1 to 120 % of the voltage, 0.0001 to 1500 % of the current.
    static QString CheckWarmup(double seconds, double percentU, double percentI);
    // One program point (a TTestBuf row); the warm-up row has the warm-up ranges.
    static QString CheckPoint(const data::TestPoint& point);
    // Every row of a program, in order.
    static QString CheckPoints(const QVector<data::TestPoint>& rows);
    // The manual values of THand that the chosen regime sends.
    static QString CheckManual(const HandValues& hand, const RegimeChoices& choices);
};

} // namespace provixm::execution
