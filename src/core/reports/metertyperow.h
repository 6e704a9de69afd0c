#pragma once

#include "core/reports/reportdata.h"
#include "core/reports/reportinput.h"

namespace provixm::reports {

// The meter type's row of the protocols, built once for a test just run and for an archived
// test printed again.
class MeterTypeRow {
public:
    // The maker is a 50-character column; the individual protocols keep 20 of it.
    static constexpr int ProtocolMakerLength = 20;

    // Appends the one row of "Тип" or "Тип(Ручной)" with what both take from the meter type and
    // the moment; the maker keeps `makerLength` characters. Returns the row.
    static int addCommon(const ReportInput& input, ReportDataset& d, int makerLength);
    // "Тип": the common columns with the meter constant, phases, energy and range and their
    // texts; only the moment and the program without a meter type.
    static ReportDataset tip(const ReportInput& input);
};

} // namespace provixm::reports
