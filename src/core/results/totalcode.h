#pragma once

namespace provixm::results {

// The overall verdict of a meter or of a whole test. The archive keeps these numbers in
// TPositionCH.PTotal and the protocols print them in "Параметры".PTotal.
enum class TotalCode {
    None = 0,        // no verdict: the test stopped early or a sub-test was not performed
    Fit = 1,         // "Годен"
    Unfit = 2,       // "Не годен"
    Conditional = 3, // "Условно годен"
};

} // namespace provixm::results
