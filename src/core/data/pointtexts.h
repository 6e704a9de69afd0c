#pragma once

#include <QString>

namespace provixm::data {

// Texts of a test point's codes (TTestPoint, TTestBuf).

// The point kind PMode: "п" error point, "ч" sensitivity, "с" creep, "су" counting device,
// "прогр" warm-up run (0, 1, 2, 3, 5); empty for any other code.
QString PointKindText(int mode);

// The load character PLC as the program grid shows it: "*", "L", "C" for 0, 1, 2; empty
// otherwise.
QString LoadCharacterText(int lc);

} // namespace provixm::data
