#pragma once

#include "core/catalog/testprogram.h"

#include <QStringList>
#include <optional>

namespace provixm::catalog {

// The rules a program must satisfy to run as the run control runs it: a name, known point kinds
// (no warm-up row, which the test window adds itself), source values within the stand's limits,
// an energy for each counting device point, a measurement count for each error point, limits
// in order, at least one voltage phase, and no additional tests in a converter program.
class ProgramValidator {
public:
    // Every problem, one line each, points named by their number; empty when the program fits.
    // `instrument` is the kind of device the program is meant for (TTip.PInstrument), if known.
    static QStringList Check(const TestProgram& program, std::optional<int> instrument = {});
};

} // namespace provixm::catalog
