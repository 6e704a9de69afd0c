#pragma once

#include "core/execution/regimechoices.h"
#include "core/session/resulttable.h"
#include "core/session/rgb.h"

#include <optional>

namespace provixm::execution {

// Background colours the test window and the main window paint by a current or a result.
// Empty values are std::nullopt; PImax is the current meter type's maximum current in A.

// DBTok and DBPerTok of the manual panel: light red when DBTok x DBPerTok / 100 exceeds PImax
// (a PImax of 0 included), pure red above 10 A whatever PImax is; white when either is empty.
session::Rgb ManualCurrentColour(std::optional<double> tok, std::optional<double> perTok,
                                 double imax);

// DBPerIProg of the warm-up group: light red when DBPerIProg x Inom / 100 exceeds PImax, white
// otherwise and when empty. With PImax 0 the colour stays as it is (nullopt).
std::optional<session::Rgb> WarmupCurrentColour(std::optional<double> perIProg, double inom,
                                                double imax);

// The "%I" cell of the program grid by the point's current PI: light red above PImax, else red
// above 10 A, else white. Unlike the manual panel the maximum current wins over the 10 A mark.
session::Rgb ProgramCurrentColour(std::optional<double> pointCurrent, double imax);

// The "Результат" cell of a channel table: white within [min, max] (an empty limit counts as
// 0), light red outside, except in the power and calibrator regimes, which are never judged.
// With no regime button checked the value is judged.
session::Rgb ChannelResultColour(const session::ResultRow& row, std::optional<Regime> regime);

} // namespace provixm::execution
