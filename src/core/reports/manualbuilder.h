#pragma once

#include "core/reports/reportdata.h"
#include "core/reports/reportinput.h"

namespace provixm::reports {

// The manual-mode branch of BuildReportData: "Тип(Ручной)", the meter number and verdict of
// every place ("Номер1".."Номер3") and the channel result tables "Канал1".."Канал3". All three
// places are built, whatever places took part.
class ManualBuilder {
public:
    // Adds the manual datasets to `data`.
    static void Build(const ReportInput& input, ReportData& data);
};

} // namespace provixm::reports
