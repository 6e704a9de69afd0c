#pragma once

#include "core/reports/metertyperow.h"
#include "core/reports/reportdata.h"
#include "core/reports/reportinput.h"

#include <optional>

namespace provixm::reports {

// BuildReportData: turns a finished test into the report datasets. Automatic and adjustment
// tests give "Тип", "Параметры" (one row per selected channel, with its sub-test outcomes and
// total verdict), "Результаты" (one row per selected channel and measured error point) and the
// group datasets "Номера" and "Групповой"; manual mode gives "Тип(Ручной)", "Номер1".."Номер3"
// and "Канал1".."Канал3". "Данные для протокола" is added in every mode.
class ReportBuilder {
public:
    // The maker is a 50-character column; the individual protocols keep 20 of it.
    static constexpr int ProtocolMakerLength = MeterTypeRow::ProtocolMakerLength;

    // Replaces everything in `data`.
    static void BuildReportData(const ReportInput& input, ReportData& data);

    // "Данные для протокола": the TProtocol row; no row when the table has none.
    static ReportDataset ProtocolData(const std::optional<data::ProtocolRow>& protocol);
    // "Неопределенность": the decision rule in force and the coverage factor.
    static ReportDataset UncertaintyData(const ReportInput& input);

    // The phase angle of a point rounded to whole degrees, halves to even; none when the
    // point's power factor gives no angle.
    static std::optional<int> RoundedAngle(double km, int lc);

private:
    static void AddChannel(const ReportInput& input, int channel, ReportDataset& parameters,
                           ReportDataset& results);
};

} // namespace provixm::reports
