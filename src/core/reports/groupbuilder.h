#pragma once

#include "core/reports/reportdata.h"
#include "core/reports/reportinput.h"

namespace provixm::reports {

// BuildGroupData: the group protocol datasets, three places side by side. "Номера" holds the
// meter numbers and overall verdicts, "Групповой" one row per finished point. Its verdicts have
// rules of their own: a counting-device value on a limit passes, a creep pulse state of 2 counts
// as creep, and a place without a value at the last point gets no verdict even after a failure.
class GroupBuilder {
public:
    // Replaces "Номера" and "Групповой" in `data`.
    static void BuildGroupData(const ReportInput& input, ReportData& data);
};

} // namespace provixm::reports
