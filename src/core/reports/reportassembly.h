#pragma once

#include "core/reports/reportdata.h"
#include "core/reports/reportinput.h"
#include "core/reports/reportselection.h"

namespace provixm::data {
class TDM;
}
namespace provixm::session {
class Session;
}

namespace provixm::reports {

class ReportControl;

// The report steps over the real state: the datasets built from the session (working mode,
// places, points, results, channel tables) and the data module (meter type, test program,
// protocol data), the archive write into the database file and the protocol number advance.
class ReportAssembly {
public:
    ReportAssembly(session::Session& session, data::TDM& dm);

    // The state the datasets are built from, now, with the operator's boxes and numbers.
    ReportInput Input(const ReportSelection& selection) const;

    // BuildReportData.
    void Build(const ReportSelection& selection, ReportData& data) const;

    // WriteArchive: refuses a meter number or power-factor text too long for the archive before
    // writing anything, then writes the whole test in one transaction. Tells the operator why it
    // failed; false then, and nothing of the test is stored.
    bool WriteArchive(const ReportData& data);

    // A protocol from `data` was printed or shown: the first such number is the test's, kept
    // with the archived test (now or when it is archived).
    void ProtocolIssued(const ReportData& data);

    // The protocol data field AutoInc; false without a TProtocol row.
    bool AutoInc() const;
    // NumProtocol := NumProtocol + 1, posted with any pending edits of the row; throws
    // std::runtime_error when there is no row or the post fails.
    void AdvanceProtocolNumber();

    // Hands these steps to the report window's control; its boxes and numbers are read at
    // each build.
    void Install(ReportControl& control);

    // The archived test is unsigned and the person at work may sign it.
    bool Signable() const;
    // Signs it as the person at work; says what was signed, or why not.
    bool Sign();

private:
    session::Session& session_;
    data::TDM& dm_;
};

} // namespace provixm::reports
