// provixm-db: creates a database file with the schema and sample data, or checks a file; sets up
// the laboratory archive on its server and forwards a stand's queued tests to it.
#include "core/data/auditedreferences.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/referencestandards.h"
#include "core/labarchive/auditoutbox.h"
#include "core/labarchive/labforwarder.h"
#include "core/labarchive/serveraddress.h"
#include "core/labarchive/serverchaincheck.h"
#include "core/labarchive/serverschema.h"
#include "core/outbox/laboutbox.h"
#include "core/reports/archiveseal.h"
#include "core/reports/archiveverifier.h"
#include "core/reports/protocolcheckcode.h"
#include "usercommand.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cmath>
#include <functional>
#include <optional>

using provixm::data::AuditAction;
using provixm::data::AuditTrail;
using provixm::data::DbConnection;
using provixm::data::DbFile;
using provixm::data::ReferenceStandard;
using provixm::data::ReferenceStandards;
using namespace provixm::labarchive;

namespace {

// Printed on stderr for a wrong command line, with UserCommand::Usage() added by main and alone by
// Reference. The command branches below compare the number of arguments exactly, so changing a
// form here means changing the matching size test there as well.
const QString kUsage = QStringLiteral(
    "usage: provixm-db init FILE         create FILE with the tables and sample data (never "
    "overwrites)\n"
    "       provixm-db check FILE        list what FILE lacks (read only, changes nothing)\n"
    "       provixm-db server-init URL   create or upgrade the laboratory archive on the server\n"
    "       provixm-db forward FILE URL  send FILE's queued tests and audit events to the "
    "laboratory archive\n"
    "       provixm-db stand-id FILE [NAME]  show or set the stand identity kept in FILE\n"
    "       provixm-db queue FILE        list FILE's tests queued for the laboratory archive "
    "and count its audit events waiting\n"
    "       provixm-db retry FILE [KEY|all]  queue again the failed test KEY, or all failed "
    "tests\n"
    "       provixm-db reference add FILE --name TEXT --kind meter|calculator|source --type TEXT\n"
    "                  --serial TEXT --class NUMBER --certificate TEXT --calibrated YYYY-MM-DD\n"
    "                  --valid-until YYYY-MM-DD [--lab TEXT]   record a reference standard\n"
    "       provixm-db reference list FILE             list the reference standards\n"
    "       provixm-db reference use FILE SERIAL       the stand uses it from now on\n"
    "       provixm-db reference retire FILE SERIAL    it is used no more\n"
    "       provixm-db chain FILE        seal FILE's archived tests not yet in its chain (tests "
    "archived before it had one)\n"
    "       provixm-db verify FILE       check FILE's archive chain: 0 intact, 4 not\n"
    "       provixm-db verify --server URL   check every stand's chain in the laboratory "
    "archive\n"
    "       provixm-db verify-protocol FILE TEXT  whether the test of a protocol's check code "
    "TEXT is in FILE unchanged: 0 yes, 4 no\n"
    "URL: postgresql://user@host:port/database; the password comes from the PostgreSQL password "
    "file (PGPASSFILE or ~/.pgpass), never from the URL.\n");

// Runs `work` on the open connection `name`, then closes it.
int OnConnection(const QString& name, const std::function<int(QSqlDatabase&)>& work) {
    int rc;
    {
        // The handle lives only in this inner block, so it is destroyed before Close receives the
        // name: a Qt connection must not be removed while a QSqlDatabase still refers to it. The
        // false argument fetches the connection without trying to open it.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        rc = work(db);
    }
    DbConnection::Close(name);
    return rc;
}

// Runs `work` on the stand's file opened for writing, the outbox tables added when missing. A
// file that cannot be written is refused before anything is done, so that no test is sent that
// could not then be marked sent.
int WithFile(const QString& file, QTextStream& err, const std::function<int(QSqlDatabase&)>& work) {
    // A non-empty list of problems ends the command with status 1 before the file is opened at
    // all.
    if (const QStringList problems = DbFile::CheckWritable(file); !problems.isEmpty()) {
        err << "provixm-db: " << problems.join(QStringLiteral("; ")) << "\n";
        return 1;
    }
    const QString name = QStringLiteral("provixm-db-file");
    QString error;
    if (!DbConnection::Open(file, name, &error)) {
        err << "provixm-db: " << file << ": " << error << "\n";
        return 1;
    }
    int rc;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        // The engine's own word on writing (a lock file of another user, a read-only mount).
        QSqlQuery probe(db);
        // BEGIN IMMEDIATE takes SQLite's write lock at once without changing any data, and
        // ROLLBACK gives it back, so the pair proves that writing is possible. The || chain stops
        // at the first failure: Ensure adds the outbox tables only after the probe has passed and
        // released its lock.
        if (!probe.exec(QStringLiteral("BEGIN IMMEDIATE")) ||
            !probe.exec(QStringLiteral("ROLLBACK")) || !LabOutbox::Ensure(db, &error)) {
            // Only Ensure fills `error` here. If it is still empty, one of the two probe
            // statements failed, and the text has to come from the query itself.
            if (error.isEmpty())
                error = DbConnection::EngineMessage(probe.lastError());
            err << "provixm-db: " << file << ": cannot be written: " << error << "\n";
            // The status is stored instead of returned, so that this path too leaves the block,
            // drops the query and the handle, and reaches Close.
            rc = 1;
        } else {
            rc = work(db);
        }
    }
    DbConnection::Close(name);
    return rc;
}

// Runs `work` on the stand's file opened read-only: a listing changes nothing in the file and
// leaves nothing beside it, whoever runs it.
int WithFileReadOnly(const QString& file, QTextStream& err,
                     const std::function<int(QSqlDatabase&)>& work) {
    // A connection name of its own keeps the read-only connection apart from the one WithFile
    // opens.
    const QString name = QStringLiteral("provixm-db-file-ro");
    QString error;
    // Existence is tested first; when that fails, OpenReadOnly is not called and `error` stays
    // empty, which is how the message below knows to say "no such file".
    if (!QFileInfo::exists(file) || !DbConnection::OpenReadOnly(file, name, &error)) {
        err << "provixm-db: " << file << ": " << (error.isEmpty() ? "no such file" : error) << "\n";
        return 1;
    }
    return OnConnection(name, work);
}

// Where a test the server refused is sent again from, once its cause is mended.
void NameRetry(const QString& file, QTextStream& err) {
    err << "provixm-db: once the cause is mended, queue the failed tests again with: provixm-db "
           "retry "
        << file << " [KEY|all]\n";
}

// Runs `work` on a connection to the laboratory archive and returns its status. An address that
// cannot be parsed counts as a wrong command line and gives 2; a server that cannot be opened
// gives 1. In both cases `work` is not called.
int WithServer(const QString& url, QTextStream& err,
               const std::function<int(QSqlDatabase&)>& work) {
    ServerAddress server;
    QString error;
    if (!ServerAddress::fromUrl(url, &server, &error)) {
        err << "provixm-db: " << error << "\n";
        return 2;
    }
    const QString name = QStringLiteral("provixm-db-server");
    if (!server.Open(name, &error)) {
        err << "provixm-db: cannot reach the laboratory archive: " << error << "\n";
        return 1;
    }
    return OnConnection(name, work);
}

// Sends what waits in the file and turns the outcome into an exit status: 0 when nothing is left
// over, 1 when tests or audit events still wait or the file or server cannot be used, 2 for a bad
// URL, 3 when nothing waits but failed tests remain. The server connection is opened inside the
// file's, so both are open while the forwarder works.
int forward(const QString& file, const QString& url, QTextStream& out, QTextStream& err) {
    return WithFile(file, err, [&](QSqlDatabase& local) {
        // With neither tests nor audit events waiting, the server is not contacted, so the URL is
        // not even parsed. Tests that failed earlier still show in the status: no queue and two
        // failed tests give 3.
        if (LabOutbox::Count(local, OutboxState::Queued) == 0 && AuditOutbox::Waiting(local) == 0) {
            out << file << ": nothing queued\n";
            return LabOutbox::Count(local, OutboxState::Failed) == 0 ? 0 : 3;
        }
        return WithServer(url, err, [&](QSqlDatabase& server) {
            ForwardResult r;
            {
                // The forwarder holds both connections for this block only; it is gone before the
                // outbox is read again for the summary.
                LabForwarder forwarder(local, server);
                r = forwarder.forward();
            }
            out << file << ": " << r.sent << " sent, " << r.failed << " failed, " << r.queued
                << " still queued\n";
            if (r.eventsSent > 0 || r.eventsWaiting > 0)
                out << file << ": " << r.eventsSent << " audit events sent, " << r.eventsWaiting
                    << " waiting\n";
            // The error text is only printed. The exit status follows from the counts below, so
            // whatever stopped the run shows up there as tests or events still waiting.
            if (!r.error.isEmpty())
                err << "provixm-db: forwarding stopped: " << r.error << "\n";
            // The failed tests are read from the outbox, not from the result of this run, so the
            // list covers entries in the failed state whichever run put them there.
            for (const OutboxEntry& e : LabOutbox::Entries(local))
                if (e.state == OutboxState::Failed)
                    err << "provixm-db: test " << e.measure << " failed: " << e.reason << "\n";
            const bool failed = LabOutbox::Count(local, OutboxState::Failed) > 0;
            if (failed)
                NameRetry(file, err);
            // Waiting entries outrank failed ones: 1 queued and 2 failed give 1, while 0 queued,
            // no events waiting and 2 failed give 3.
            if (r.queued > 0 || r.eventsWaiting > 0)
                return 1;
            return failed ? 3 : 0;
        });
    });
}

// Lists the outbox as tab-separated lines under a header, followed by the totals per state and the
// audit events waiting. The file is opened read-only, and the status is 0 even when failed tests
// are listed; only the hint on how to retry them tells of that, on stderr, so that it stays out of
// a redirected table.
int Queue(const QString& file, QTextStream& out, QTextStream& err) {
    return WithFileReadOnly(file, err, [&](QSqlDatabase& local) {
        out << "stand " << LabOutbox::StandIdentity(local) << "\n";
        out << "entry\ttest\tstate\tattempts\tqueued\tsent\treason\n";
        for (const OutboxEntry& e : LabOutbox::Entries(local))
            out << e.id << "\t" << e.measure << "\t" << LabOutbox::StateText(e.state) << "\t"
                << e.attempts << "\t" << e.queued << "\t" << e.sent << "\t" << e.reason << "\n";
        out << LabOutbox::Count(local, OutboxState::Queued) << " queued, "
            << LabOutbox::Count(local, OutboxState::Sent) << " sent, "
            << LabOutbox::Count(local, OutboxState::Failed) << " failed\n";
        out << AuditOutbox::Waiting(local) << " audit events waiting\n";
        if (LabOutbox::Count(local, OutboxState::Failed) > 0)
            NameRetry(file, err);
        return 0;
    });
}

// Puts one failed test, or all of them, back in the queue without sending anything. The argument
// is parsed before the file is opened, so a mistyped key ends with status 2 and leaves the file
// untouched.
int Retry(const QString& file, const QString& which, QTextStream& out, QTextStream& err) {
    // Left empty for "all"; LabOutbox::Retry gets it as it is, so an empty value stands for every
    // failed test.
    std::optional<qint64> measure;
    if (which != QLatin1String("all")) {
        bool ok = false;
        // toLongLong yields 0 for text that is no number, so `ok` has to decide; otherwise "abc"
        // would pass for key 0.
        measure = which.toLongLong(&ok);
        if (!ok) {
            err << "provixm-db: retry takes a test's key or \"all\", not \"" << which << "\"\n";
            return 2;
        }
    }
    return WithFile(file, err, [&](QSqlDatabase& local) {
        QString error;
        const int again = LabOutbox::Retry(local, measure, &error);
        // A negative count reports a failure described in `error`; zero and above is the number of
        // tests queued again.
        if (again < 0) {
            err << "provixm-db: " << error << "\n";
            return 1;
        }
        // Zero is an error only when a certain key was asked for. With "all" it is an ordinary
        // result, printed as "0 failed tests queued again" with status 0.
        if (again == 0 && measure) {
            err << "provixm-db: test " << *measure << " is not among the failed tests\n";
            return 1;
        }
        out << file << ": " << again << " failed tests queued again; send them with provixm-db "
            << "forward " << file << " URL\n";
        return 0;
    });
}

// "reference add FILE --name …": the options in pairs, each one once.
std::optional<ReferenceStandard> ParseReference(const QStringList& options, QTextStream& err) {
    // Options are collected by name first and judged afterwards, so they may come in any order.
    QMap<QString, QString> given;
    // Stops before a last item without a partner, which the size test below reports. With "--name
    // A --kind" the size is 3: i = 0 stores the name, i = 2 fails 2 + 1 < 3, and the message says
    // that --kind needs a value.
    for (int i = 0; i + 1 < options.size(); i += 2) {
        // Only the items in option position must begin with "--"; a value may begin with it too. A
        // repeated option is refused rather than letting the later value replace the earlier one.
        if (!options[i].startsWith(QLatin1String("--")) || given.contains(options[i])) {
            err << "provixm-db: unexpected \"" << options[i] << "\"\n";
            return std::nullopt;
        }
        given.insert(options[i], options[i + 1]);
    }
    if (options.size() % 2 != 0) {
        err << "provixm-db: " << options.last() << " needs a value\n";
        return std::nullopt;
    }
    // A missing option and a blank value are treated alike, since value() gives an empty string
    // for an absent key and the text is trimmed before the test. --lab is not in this list because
    // it is optional.
    for (const char* required : {"--name", "--kind", "--type", "--serial", "--class",
                                 "--certificate", "--calibrated", "--valid-until"})
        if (given.value(QLatin1String(required)).trimmed().isEmpty()) {
            err << "provixm-db: " << required << " is required\n";
            return std::nullopt;
        }
    ReferenceStandard s;
    s.Name = given.value(QStringLiteral("--name")).trimmed();
    s.Kind = given.value(QStringLiteral("--kind"));
    s.Type = given.value(QStringLiteral("--type")).trimmed();
    s.Serial = given.value(QStringLiteral("--serial")).trimmed();
    s.Certificate = given.value(QStringLiteral("--certificate")).trimmed();
    s.Lab = given.value(QStringLiteral("--lab")).trimmed();
    // Text that is not an ISO date gives an invalid QDate here; it is refused further down, before
    // anything uses the record.
    s.CalibratedOn = QDate::fromString(given.value(QStringLiteral("--calibrated")), Qt::ISODate);
    s.ValidUntil = QDate::fromString(given.value(QStringLiteral("--valid-until")), Qt::ISODate);
    bool number = false;
    s.AccuracyClass = given.value(QStringLiteral("--class")).toDouble(&number);
    // An option has to be listed here to be accepted; a new required one belongs in the list above
    // as well, and in the usage text.
    const QStringList known = {"--name",       "--kind",        "--type",
                               "--serial",     "--class",       "--certificate",
                               "--calibrated", "--valid-until", "--lab"};
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        if (!known.contains(it.key())) {
            err << "provixm-db: unknown option " << it.key() << "\n";
            return std::nullopt;
        }
    if (!ReferenceStandards::IsKind(s.Kind)) {
        err << "provixm-db: --kind is meter, calculator or source, not \"" << s.Kind << "\"\n";
        return std::nullopt;
    }
    if (!number || !std::isfinite(s.AccuracyClass) || s.AccuracyClass <= 0) {
        err << "provixm-db: --class is a positive number with a decimal point\n";
        return std::nullopt;
    }
    if (!s.CalibratedOn.isValid() || !s.ValidUntil.isValid()) {
        err << "provixm-db: dates are YYYY-MM-DD\n";
        return std::nullopt;
    }
    // Equal dates are accepted; only an end before the calibration day is refused.
    if (s.ValidUntil < s.CalibratedOn) {
        err << "provixm-db: --valid-until is before --calibrated\n";
        return std::nullopt;
    }
    return s;
}

// `args` start after the word "reference": the action, then the file, then whatever the action
// takes. An unknown action or a wrong number of arguments falls through to the usage text and
// status 2.
int Reference(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() < 2) {
        err << kUsage;
        return 2;
    }
    const QString& action = args[0];
    const QString& file = args[1];
    if (action == QLatin1String("list") && args.size() == 2)
        return WithFileReadOnly(file, err, [&](QSqlDatabase& db) {
            // The serials in use are collected first so that each listed standard can be marked by
            // lookup. "in use" is tested before "retired", and a standard that is neither gets an
            // empty last column.
            QStringList used;
            for (const ReferenceStandard& s : ReferenceStandards::InUse(db))
                used << s.Serial;
            out << "name\tkind\ttype\tserial\tclass\tcertificate\tcalibrated\tvalid until\tlab"
                   "\tstate\n";
            for (const ReferenceStandard& s : ReferenceStandards::List(db))
                out << s.Name << "\t" << s.Kind << "\t" << s.Type << "\t" << s.Serial << "\t"
                    << s.AccuracyClass << "\t" << s.Certificate << "\t"
                    << s.CalibratedOn.toString(Qt::ISODate) << "\t"
                    << s.ValidUntil.toString(Qt::ISODate) << "\t" << s.Lab << "\t"
                    << (used.contains(s.Serial) ? "in use"
                        : s.Retired             ? "retired"
                                                : "")
                    << "\n";
            return 0;
        });
    if (action == QLatin1String("add") && args.size() > 2) {
        // The options are parsed before the file is opened, so a wrong one costs no change to the
        // file. ParseReference has already printed the reason, hence the bare status 2.
        const std::optional<ReferenceStandard> s = ParseReference(args.mid(2), err);
        if (!s)
            return 2;
        return WithFile(file, err, [&](QSqlDatabase& db) {
            QString error;
            if (!provixm::data::AuditedReferences::Add(db, *s, &error)) {
                err << "provixm-db: " << error << "\n";
                return 1;
            }
            out << file << ": reference " << s->Serial << " recorded\n";
            return 0;
        });
    }
    // "use" and "retire" share one branch, as they take the same arguments and differ only in the
    // call made and the word printed.
    const bool use = action == QLatin1String("use");
    if ((use || action == QLatin1String("retire")) && args.size() == 3)
        return WithFile(file, err, [&](QSqlDatabase& db) {
            QString error;
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const bool ok = use ? provixm::data::AuditedReferences::Use(db, args[2], now, &error)
                                : provixm::data::AuditedReferences::Retire(db, args[2], now, &error);
            if (!ok) {
                err << "provixm-db: " << error << "\n";
                return 1;
            }
            out << file << ": reference " << args[2] << (use ? " in use" : " retired") << "\n";
            return 0;
        });
    err << kUsage;
    return 2;
}

// Exit status of a check that found the archive changed.
constexpr int kChanged = 4;

// Seals the archived tests that have no seal yet and records the fact in the audit trail, both
// inside one transaction. Status 1 means that sealing, recording or the transaction itself failed;
// running it again when nothing is left to seal gives 0.
int Chain(const QString& file, QTextStream& out, QTextStream& err) {
    return WithFile(file, err, [&](QSqlDatabase& db) {
        QString error;
        int sealed = -1;
        if (!DbConnection::InTransaction(
                db,
                [&] {
                    // `sealed` is declared outside the lambda because the count is needed again
                    // for the message after the transaction.
                    sealed = provixm::reports::ArchiveSeal::SealUnsealed(db, &error);
                    // Zero returns true, ending the transaction without an audit event, since
                    // nothing changed. A negative count returns false and makes the whole step
                    // fail.
                    if (sealed <= 0)
                        return sealed == 0;
                    // The event carries the number of seals in its last object: 5 tests sealed are
                    // recorded as {"sealed": 5}.
                    return AuditTrail::Record(
                        db,
                        {AuditTrail::Actor(), AuditAction::Create, QStringLiteral("TArchiveSeal"),
                         QString(), QStringLiteral("Цепочка архива"), QJsonObject(),
                         QJsonObject{{QStringLiteral("sealed"), sealed}}},
                        &error);
                },
                &error)) {
            err << "provixm-db: " << error << "\n";
            return 1;
        }
        out << file << ": " << sealed << " tests sealed\n";
        return 0;
    });
}

// Prints the outcome of one chain for both Verify and VerifyServer: a broken chain goes to stderr
// with its reason, an intact one to stdout with its counts. It sets no status; the callers derive
// that from `intact`. An empty head is shown as "-".
void Report(const QString& what, const provixm::reports::ChainReport& r, QTextStream& out,
            QTextStream& err) {
    if (!r.intact) {
        err << what << ": " << r.reason << "\n";
        return;
    }
    out << what << ": intact, " << r.tests << " tests, " << r.buried
        << " deleted through the editor; last link " << (r.head.isEmpty() ? "-" : r.head) << "\n";
}

int Verify(const QString& file, QTextStream& out, QTextStream& err) {
    return WithFileReadOnly(file, err, [&](QSqlDatabase& db) {
        QString error;
        const provixm::reports::ChainReport r =
            provixm::reports::ArchiveVerifier::Check(db, &error);
        // A check that could not be carried out is kept apart from one that found a difference:
        // the first gives 1, the second kChanged.
        if (!error.isEmpty()) {
            err << "provixm-db: " << file << ": " << error << "\n";
            return 1;
        }
        Report(file, r, out, err);
        return r.intact ? 0 : kChanged;
    });
}

// Checks the chains found on the server and returns kChanged if at least one is broken, 1 if the
// check itself failed, and otherwise what WithServer returns for the address or connection.
int VerifyServer(const QString& url, QTextStream& out, QTextStream& err) {
    return WithServer(url, err, [&](QSqlDatabase& server) {
        std::vector<StandChain> chains;
        QString error;
        if (!ServerChainCheck::Check(server, &chains, &error)) {
            err << "provixm-db: " << error << "\n";
            return 1;
        }
        bool intact = true;
        // The loop does not stop at a broken chain, so each stand gets its line; once `intact` is
        // false, the && keeps it false.
        for (const StandChain& c : chains) {
            Report(QStringLiteral("stand ") + c.stand, c.report, out, err);
            intact = intact && c.report.intact;
        }
        // An archive without chains is reported but counts as intact, so the status is 0.
        if (chains.empty())
            out << "no stand has forwarded a chain\n";
        return intact ? 0 : kChanged;
    });
}

// Compares the test named in a protocol's check code with the one in the file. Text that does not
// parse, another stand's file and a test that fails the comparison all give kChanged, so a script
// can take 4 as "not confirmed"; 1 is left for a file that cannot be opened.
int VerifyProtocol(const QString& file, const QString& text, QTextStream& out, QTextStream& err) {
    const auto code = provixm::reports::ProtocolCheckCode::parse(text);
    if (!code) {
        err << "provixm-db: \"" << text << "\" is not a protocol's check code\n";
        return kChanged;
    }
    return WithFileReadOnly(file, err, [&](QSqlDatabase& db) {
        const QString stand = LabOutbox::StandIdentity(db);
        // The code carries a stand, a test key and a hash. The stand must match first, because the
        // key is then looked up in this file alone, where the same number from another stand could
        // denote a different test.
        if (stand != code->stand) {
            err << "the protocol comes from stand \"" << code->stand << "\", " << file
                << " is the archive of stand \"" << stand << "\"\n";
            return kChanged;
        }
        QString reason;
        if (!provixm::reports::ArchiveVerifier::Unchanged(db, code->measure, code->hash, &reason)) {
            err << file << ": " << reason << "\n";
            return kChanged;
        }
        out << file << ": test " << code->measure << " of stand " << stand
            << " is in the archive unchanged\n";
        return 0;
    });
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt needs the application object before SQL drivers are loaded as plugins, and it also
    // supplies the decoded arguments.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    // The program name counts as args[0], so 3 means a command and at least one argument; the uses
    // of args[2] below rely on this.
    if (args.size() < 3) {
        err << kUsage << provixm::dbtool::UserCommand::Usage();
        return 2;
    }
    const QString& command = args[1];
    if (command == QLatin1String("user")) {
        // UserCommand prints no usage itself but returns 2 for a wrong command line, and only then
        // is its own part of the usage shown.
        const int rc = provixm::dbtool::UserCommand::Run(args.mid(2), out, err);
        if (rc == 2)
            err << "usage:\n" << provixm::dbtool::UserCommand::Usage();
        return rc;
    }
    if (command == QLatin1String("reference"))
        return Reference(args.mid(2), out, err);
    // In this form args[2] is the option and args[3] the URL, so it is handled before args[2] is
    // taken for a file name.
    if (command == QLatin1String("verify") && args.size() == 4 &&
        args[2] == QLatin1String("--server"))
        return VerifyServer(args[3], out, err);
    const QString& file = args[2];
    if (command == QLatin1String("verify") && args.size() == 3)
        return Verify(file, out, err);
    if (command == QLatin1String("verify-protocol") && args.size() == 4)
        return VerifyProtocol(file, args[3], out, err);
    if (command == QLatin1String("chain") && args.size() == 3)
        return Chain(file, out, err);
    if (command == QLatin1String("init") && args.size() == 3) {
        QString error;
        if (!DbFile::Init(file, true, &error)) {
            err << "provixm-db: " << error << "\n";
            return 1;
        }
        // The new file's trail starts with its creation.
        const int rc = WithFile(file, err, [&](QSqlDatabase& db) {
            if (AuditTrail::Record(db,
                                   {AuditTrail::Actor(), AuditAction::Create, QString(),
                                    QFileInfo(file).fileName(), QStringLiteral("Новая база данных"),
                                    QJsonObject(), QJsonObject()},
                                   &error))
                return 0;
            err << "provixm-db: " << error << "\n";
            return 1;
        });
        if (rc != 0)
            return rc;
        // Reached only when both the file and its first audit event have been written, so
        // "created" vouches for both.
        out << file << ": created\n";
        return 0;
    }
    if (command == QLatin1String("check") && args.size() == 3) {
        // Check gets the path, not a connection. Each problem goes to stderr on a line of its own,
        // and a single one is enough for status 1.
        const QStringList problems = DbFile::Check(file);
        for (const QString& p : problems)
            err << p << "\n";
        if (!problems.isEmpty())
            return 1;
        out << file << ": ok\n";
        return 0;
    }
    if (command == QLatin1String("server-init") && args.size() == 3) {
        // For this command args[2] is the server's URL, although `file` refers to the same
        // argument.
        return WithServer(args[2], err, [&](QSqlDatabase& server) {
            QString error;
            if (!ServerSchema::Init(server, &error)) {
                err << "provixm-db: " << error << "\n";
                return 1;
            }
            out << "laboratory archive ready (schema version " << ServerSchema::Version << ")\n";
            return 0;
        });
    }
    if (command == QLatin1String("forward") && args.size() == 4)
        return forward(file, args[3], out, err);
    if (command == QLatin1String("stand-id") && (args.size() == 3 || args.size() == 4)) {
        // Both helpers have the same signature, so one can be picked by the argument count:
        // showing the identity opens the file read-only, setting it opens the file for writing.
        const auto with = args.size() == 4 ? WithFile : WithFileReadOnly;
        return with(file, err, [&](QSqlDatabase& local) {
            QString error;
            if (args.size() == 4 && !LabOutbox::SetStandIdentity(local, args[3], &error)) {
                err << "provixm-db: " << error << "\n";
                return 1;
            }
            // The identity is read back from the file after a change, so the line shows what is
            // stored and not what was typed.
            out << LabOutbox::StandIdentity(local) << "\n";
            return 0;
        });
    }
    if (command == QLatin1String("queue") && args.size() == 3)
        return Queue(file, out, err);
    // Without a key the command means "all": "retry FILE" and "retry FILE all" do the same.
    if (command == QLatin1String("retry") && (args.size() == 3 || args.size() == 4))
        return Retry(file, args.size() == 4 ? args[3] : QStringLiteral("all"), out, err);
    // Unknown commands end here, and so do known ones with the wrong number of arguments, such as
    // "forward FILE" without a URL.
    err << kUsage << provixm::dbtool::UserCommand::Usage();
    return 2;
}
