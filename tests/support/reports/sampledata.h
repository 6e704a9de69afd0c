#pragma once

#include "core/reports/reportdata.h"

#include <array>

namespace provixm::reports::sample {

// Fixed report data of a finished automatic test: `points` error points plus a sensitivity,
// a creep and a counting-device row, on the places marked in `places`. Place 3 fails one point.
ReportData AutomaticData(int points, const std::array<bool, 3>& places = {true, true, true});

// Fixed report data of a manual test with four points per place.
ReportData ManualData();

} // namespace provixm::reports::sample
