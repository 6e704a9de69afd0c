// provixm-db: creates a database file with the schema and sample data, or checks a file; sets up
// the laboratory archive on its server and forwards a stand's queued tests to it.
#include "data/dbconnection.h"
#include "data/dbfile.h"
#include "labarchive/labforwarder.h"
#include "labarchive/laboutbox.h"
#include "labarchive/serveraddress.h"
#include "labarchive/serverschema.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <functional>
#include <optional>

using provixm::data::DbConnection;
using provixm::data::DbFile;
using namespace provixm::labarchive;

namespace {

const QString kUsage = QStringLiteral(
    "usage: provixm-db init FILE         create FILE with the tables and sample data (never "
    "overwrites)\n"
    "       provixm-db check FILE        list what FILE lacks (read only, changes nothing)\n"
    "       provixm-db server-init URL   create or upgrade the laboratory archive on the server\n"
    "       provixm-db forward FILE URL  send FILE's queued tests to the laboratory archive\n"
    "       provixm-db stand-id FILE [NAME]  show or set the stand identity kept in FILE\n"
    "       provixm-db queue FILE        list FILE's tests queued for the laboratory archive\n"
    "       provixm-db retry FILE [KEY|all]  queue again the failed test KEY, or all failed "
    "tests\n"
    "URL: postgresql://user@host:port/database; the password comes from the PostgreSQL password "
    "file (PGPASSFILE or ~/.pgpass), never from the URL.\n");

// Runs `work` on the stand's file opened for writing, the outbox tables added when missing. A
// file that cannot be written is refused before anything is done, so that no test is sent that
// could not then be marked sent.
// Runs `work` on the open connection `name`, then closes it.
int OnConnection(const QString& name, const std::function<int(QSqlDatabase&)>& work) {
    int rc;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        rc = work(db);
    }
    DbConnection::Close(name);
    return rc;
}

int WithFile(const QString& file, QTextStream& err, const std::function<int(QSqlDatabase&)>& work) {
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
        if (!probe.exec(QStringLiteral("BEGIN IMMEDIATE")) ||
            !probe.exec(QStringLiteral("ROLLBACK")) || !LabOutbox::Ensure(db, &error)) {
            if (error.isEmpty())
                error = DbConnection::EngineMessage(probe.lastError());
            err << "provixm-db: " << file << ": cannot be written: " << error << "\n";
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
    const QString name = QStringLiteral("provixm-db-file-ro");
    QString error;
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

int WithServer(const QString& url, QTextStream& err,
               const std::function<int(QSqlDatabase&)>& work) {
    ServerAddress server;
    QString error;
    if (!ServerAddress::FromUrl(url, &server, &error)) {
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

int Forward(const QString& file, const QString& url, QTextStream& out, QTextStream& err) {
    return WithFile(file, err, [&](QSqlDatabase& local) {
        if (LabOutbox::Count(local, OutboxState::Queued) == 0) {
            out << file << ": nothing queued\n";
            return LabOutbox::Count(local, OutboxState::Failed) == 0 ? 0 : 3;
        }
        return WithServer(url, err, [&](QSqlDatabase& server) {
            ForwardResult r;
            {
                LabForwarder forwarder(local, server);
                r = forwarder.Forward();
            }
            out << file << ": " << r.sent << " sent, " << r.failed << " failed, " << r.queued
                << " still queued\n";
            if (!r.error.isEmpty())
                err << "provixm-db: forwarding stopped: " << r.error << "\n";
            for (const OutboxEntry& e : LabOutbox::Entries(local))
                if (e.state == OutboxState::Failed)
                    err << "provixm-db: test " << e.measure << " failed: " << e.reason << "\n";
            const bool failed = LabOutbox::Count(local, OutboxState::Failed) > 0;
            if (failed)
                NameRetry(file, err);
            if (r.queued > 0)
                return 1;
            return failed ? 3 : 0;
        });
    });
}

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
        if (LabOutbox::Count(local, OutboxState::Failed) > 0)
            NameRetry(file, err);
        return 0;
    });
}

int Retry(const QString& file, const QString& which, QTextStream& out, QTextStream& err) {
    std::optional<qint64> measure;
    if (which != QLatin1String("all")) {
        bool ok = false;
        measure = which.toLongLong(&ok);
        if (!ok) {
            err << "provixm-db: retry takes a test's key or \"all\", not \"" << which << "\"\n";
            return 2;
        }
    }
    return WithFile(file, err, [&](QSqlDatabase& local) {
        QString error;
        const int again = LabOutbox::Retry(local, measure, &error);
        if (again < 0) {
            err << "provixm-db: " << error << "\n";
            return 1;
        }
        if (again == 0 && measure) {
            err << "provixm-db: test " << *measure << " is not among the failed tests\n";
            return 1;
        }
        out << file << ": " << again << " failed tests queued again; send them with provixm-db "
            << "forward " << file << " URL\n";
        return 0;
    });
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        err << kUsage;
        return 2;
    }
    const QString& command = args[1];
    const QString& file = args[2];
    if (command == QLatin1String("init") && args.size() == 3) {
        QString error;
        if (!DbFile::Init(file, true, &error)) {
            err << "provixm-db: " << error << "\n";
            return 1;
        }
        out << file << ": created\n";
        return 0;
    }
    if (command == QLatin1String("check") && args.size() == 3) {
        const QStringList problems = DbFile::Check(file);
        for (const QString& p : problems)
            err << p << "\n";
        if (!problems.isEmpty())
            return 1;
        out << file << ": ok\n";
        return 0;
    }
    if (command == QLatin1String("server-init") && args.size() == 3) {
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
        return Forward(file, args[3], out, err);
    if (command == QLatin1String("stand-id") && (args.size() == 3 || args.size() == 4)) {
        const auto with = args.size() == 4 ? WithFile : WithFileReadOnly;
        return with(file, err, [&](QSqlDatabase& local) {
            QString error;
            if (args.size() == 4 && !LabOutbox::SetStandIdentity(local, args[3], &error)) {
                err << "provixm-db: " << error << "\n";
                return 1;
            }
            out << LabOutbox::StandIdentity(local) << "\n";
            return 0;
        });
    }
    if (command == QLatin1String("queue") && args.size() == 3)
        return Queue(file, out, err);
    if (command == QLatin1String("retry") && (args.size() == 3 || args.size() == 4))
        return Retry(file, args.size() == 4 ? args[3] : QStringLiteral("all"), out, err);
    err << kUsage;
    return 2;
}
