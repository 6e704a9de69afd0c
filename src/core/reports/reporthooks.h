#pragma once

#include "core/reports/reportdata.h"

#include <functional>

namespace provixm::reports {

// The steps of the report actions that live with the data: building the report datasets from
// the finished test, writing them to the archive and the protocol number of "Данные для
// протокола". A step that is not set counts as failed. A step may also fail by throwing.
struct ReportHooks {
    // Fills the report datasets; false on failure.
    std::function<bool(ReportData&)> BuildReportData;
    // Writes "Тип", "Параметры" and "Результаты" to the archive; false on failure (the step has
    // told the operator why).
    std::function<bool(const ReportData&)> WriteArchive;
    // The protocol data field AutoInc.
    std::function<bool()> AutoInc;
    // NumProtocol := NumProtocol + 1, posted.
    std::function<void()> AdvanceProtocolNumber;
    // A protocol built from these datasets was printed or shown: its number is the test's.
    std::function<void(const ReportData&)> ProtocolIssued;
    // The archived test may be signed now (archived, unsigned, the person may sign).
    std::function<bool()> Signable;
    // Signs the archived test; false when refused (the step has told the operator why).
    std::function<bool()> Sign;
};

} // namespace provixm::reports
