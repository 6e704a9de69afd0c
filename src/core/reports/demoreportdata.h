#pragma once

#include "core/reports/reportdata.h"

#include <array>

namespace provixm::reports {

// The report data of a built-in demonstration test, for designing a template when no test has
// been run: a meter type, three places and their results, fixed and repeatable.
class DemoReportData {
public:
    // An automatic test with `points` error points plus sensitivity, creep and counting device
    // rows on the places marked in `places`; place 3 fails point 2.
    static ReportData Automatic(int points, const std::array<bool, 3>& places = {true, true, true});
    // A manual test with four points per place.
    static ReportData Manual();
    // Every dataset a template may name: the automatic test's and the manual test's.
    static ReportData All(int points);
};

} // namespace provixm::reports
