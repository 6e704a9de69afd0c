#include "sampledata.h"

#include "core/reports/demoreportdata.h"

namespace provixm::reports::sample {

// The tests print the program's own demonstration test, so the designer's sample data and the
// data the templates are checked against stay one and the same.
ReportData AutomaticData(int points, const std::array<bool, 3>& places) {
    return DemoReportData::Automatic(points, places);
}

ReportData ManualData() {
    return DemoReportData::Manual();
}

} // namespace provixm::reports::sample
