/*
 * Connects the report window's control to the live session and the database. Install() hands over
 * the steps as hooks; a build then gathers a ReportInput from the session and the data module,
 * lets ReportBuilder fill the datasets and adds the sign-off of an archived test. The session's
 * ArchivedMeasure and FirstProtocolNumber carry state between the steps: the first is set by a
 * successful archive write and is needed for signing, the second is set when a protocol is first
 * issued. Either may come first.
 */
#include "core/reports/reportassembly.h"

#include "core/data/runjournalstore.h"
#include "core/data/tdm.h"
#include "core/outbox/laboutbox.h"
#include "core/reports/archivewriter.h"
#include "core/reports/protocolnumbers.h"
#include "core/reports/reportbuilder.h"
#include "core/reports/reportcontrol.h"
#include "core/reports/signrights.h"
#include "core/reports/testsignoff.h"
#include "core/session/session.h"

#include <stdexcept>

namespace provixm::reports {

namespace {
const QString kErrorCaption = QStringLiteral("Ошибка");
}

ReportAssembly::ReportAssembly(session::Session& session, data::TDM& dm)
    : session_(session), dm_(dm) {}

ReportInput ReportAssembly::Input(const ReportSelection& selection) const {
    ReportInput in;
    in.WorkingMode = session_.WorkingMode();
    // Whole seconds, as the archive stores the moment.
    const QDateTime now = QDateTime::currentDateTime();
    in.Date =
        QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    in.Tip = dm_.currentTip();
    in.TestKey = dm_.currentTestKey();
    in.Points = session_.Points.Rows();
    in.Results = session_.PointResults;
    in.ChannelInUse = session_.Stend.ChannelInUse;
    in.Selection = selection;
    // Channels are numbered 1 to 3, while the array holds them at 0 to 2.
    for (int n = 1; n <= 3; ++n)
        in.Channels[n - 1] = session_.RXchan(n).Rows();
    in.Protocol = dm_.protocol();
    // A test continued from its run journal says when it was cut off: the journal keeps it
    // until the archive save, the archive after it.
    if (session::IsJournaled(in.WorkingMode)) {
        QSqlDatabase db = dm_.database();
        // An archived test reports the references stored with it. Before that, the standards now
        // in use are taken, together with the operator's decisions on expired ones.
        in.References = session_.ArchivedMeasure
                            ? TestReferences::Of(db, *session_.ArchivedMeasure)
                            : TestReferences::WithDecisions(data::ReferenceStandards::InUse(db),
                                                            session_.ExpiredReferencesAccepted);
        // The archive is asked first, since an unfinished journal found after the save need not
        // belong to this test.
        if (session_.ArchivedMeasure)
            in.Resumptions = TestResumptions::Of(db, *session_.ArchivedMeasure);
        else if (const std::optional<data::RunJournalStore::Header> journal =
                     data::RunJournalStore::Unfinished(db))
            in.Resumptions = TestResumptions::FromJournal(journal->Resumptions());
    }
    in.DecisionRule = session_.DecisionRule;
    return in;
}

void ReportAssembly::Build(const ReportSelection& selection, ReportData& data) const {
    // This must come before the sign-off is added, because the builder empties `data` first.
    ReportBuilder::BuildReportData(Input(selection), data);
    // A test signed since it was archived prints its sign-off and check code.
    if (!session_.ArchivedMeasure)
        return;
    QSqlDatabase db = dm_.database();
    if (const std::optional<SignOff> s = TestSignOff::Of(db, *session_.ArchivedMeasure))
        data.add(TestSignOff::Dataset(s, labarchive::LabOutbox::StandIdentity(db)));
}

// Checks the data, writes them and remembers the archive key. A number issued before archiving
// goes along in FirstProtocolNumber, so the archive write can keep it with the test.
bool ReportAssembly::WriteArchive(const ReportData& data) {
    const QString refused = ArchiveWriter::Check(data);
    if (!refused.isEmpty()) {
        session_.ui().showMessage(refused);
        return false;
    }
    QString error;
    const bool journaled = session::IsJournaled(session_.WorkingMode());
    qint64 measure = 0;
    if (!ArchiveWriter::Write(dm_.database(), data, &error, &measure,
                              session_.FirstProtocolNumber, journaled)) {
        session_.ui().showError(error, kErrorCaption);
        return false;
    }
    // The key starts at zero and is taken over only when the write supplied a positive one.
    // Without it the test counts as not archived for signing and for keeping the number.
    if (measure > 0)
        session_.ArchivedMeasure = measure;
    // Archive datasets already open show the new rows.
    if (dm_.ADOMeasure().isOpen())
        dm_.ADOMeasure().open();
    return true;
}

// Needs an archived test, the right to sign and no sign-off so far, asked in that order.
bool ReportAssembly::Signable() const {
    if (!session_.ArchivedMeasure)
        return false;
    const QSqlDatabase db = dm_.database();
    return SignRights::MaySign(db) && !TestSignOff::Of(db, *session_.ArchivedMeasure);
}

bool ReportAssembly::Sign() {
    if (!session_.ArchivedMeasure)
        return false;
    QString error;
    const std::optional<SignOff> s = TestSignOff::Sign(dm_.database(), *session_.ArchivedMeasure,
                                                       SignRights::CurrentUser(), &error);
    if (!s) {
        session_.ui().showError(error, kErrorCaption);
        return false;
    }
    session_.ui().showMessage(TestSignOff::Line(*s));
    return true;
}

// Records only the first number issued. If a protocol goes out as 17 and a later one as 18, the
// test keeps 17. A number of a test not yet archived stays in the session until WriteArchive()
// passes it on.
void ReportAssembly::ProtocolIssued(const ReportData& data) {
    const ReportDataset* protocol = data.find(QStringLiteral("Данные для протокола"));
    if (session_.FirstProtocolNumber || !protocol || protocol->rowCount() == 0)
        return;
    session_.FirstProtocolNumber = protocol->value(0, "NumProtocol").toInt();
    if (!session_.ArchivedMeasure)
        return;
    QString error;
    QSqlDatabase db = dm_.database();
    // A failed write is shown to the operator, but the session still holds the number and does not
    // try to keep it again.
    if (!ProtocolNumbers::Keep(db, *session_.ArchivedMeasure, *session_.FirstProtocolNumber,
                               &error))
        session_.ui().showError(error, kErrorCaption);
}

bool ReportAssembly::AutoInc() const {
    const auto protocol = dm_.protocol();
    return protocol && protocol->AutoInc;
}

// Raises the number in the current row and posts it. Failures are thrown, since the hook returns
// nothing; ReportControl::Preview() catches them and reports the preview as failed.
void ReportAssembly::AdvanceProtocolNumber() {
    data::Dataset& p = dm_.ADOProtocolSetup();
    if (p.currentRow() < 0)
        throw std::runtime_error("TProtocol has no row");
    const int number = p.value(QStringLiteral("NumProtocol")).toInt();
    if (!p.setValue(QStringLiteral("NumProtocol"), number + 1))
        throw std::runtime_error("TProtocol cannot be edited");
    if (!p.post()) {
        // The number stays as it was; other pending edits of the row are kept.
        p.setValue(QStringLiteral("NumProtocol"), number);
        throw std::runtime_error(p.lastError().toStdString());
    }
}

// The hooks hold `this` and a reference to `control`, so both must live as long as the hooks can
// be called. The build hook returns true whenever it returns, so a failed build shows only as an
// exception.
void ReportAssembly::Install(ReportControl& control) {
    ReportHooks& h = control.hooks();
    h.BuildReportData = [this, &control](ReportData& data) {
        Build(control.selection(), data);
        return true;
    };
    h.WriteArchive = [this](const ReportData& data) { return WriteArchive(data); };
    h.AutoInc = [this] { return AutoInc(); };
    h.AdvanceProtocolNumber = [this] { AdvanceProtocolNumber(); };
    h.ProtocolIssued = [this](const ReportData& data) { ProtocolIssued(data); };
    h.Signable = [this] { return Signable(); };
    h.Sign = [this] { return Sign(); };
}

} // namespace provixm::reports
