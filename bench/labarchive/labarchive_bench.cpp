// Forwards a stand's archive of many tests to a laboratory archive server and prints the
// throughput, and the stand's own archive save times before, while and after the forwarder runs;
// then stores the same rows with plain COPY in one session and prints the ratio of the two, and
// the throughput of a long audit trail sent in the next round.
#include "archivedtests.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/labarchive/labarchiveservice.h"
#include "core/labarchive/pgsession.h"
#include "core/labarchive/serveraddress.h"
#include "core/labarchive/serverfailure.h"
#include "core/labarchive/serverschema.h"
#include "core/outbox/laboutbox.h"
#include "core/reports/archivewriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

using namespace provixm;
using namespace provixm::labarchive;

namespace {

constexpr int kPlaces = 3;
constexpr int kPoints = 100;
constexpr int kSample = 300;

struct Figures {
    double mean = 0, median = 0, p95 = 0;
};

Figures Summary(std::vector<double> ms) {
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    for (double v : ms)
        f.mean += v;
    f.mean /= double(ms.size());
    f.median = ms[ms.size() / 2];
    f.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    return f;
}

void Print(QTextStream& out, const char* what, const std::vector<double>& ms) {
    const Figures f = Summary(ms);
    out << QStringLiteral("%1: %2 saves, mean %3 ms, median %4 ms, 95th percentile %5 ms\n")
               .arg(QLatin1String(what))
               .arg(ms.size())
               .arg(f.mean, 0, 'f', 2)
               .arg(f.median, 0, 'f', 2)
               .arg(f.p95, 0, 'f', 2);
    out.flush();
}

// Creates database `name` beside the server's own, with the archive tables.
ServerAddress NewArchive(const ServerAddress& admin, const QString& name) {
    QString error;
    ServerAddress server = admin;
    server.database = name;
    if (!admin.Open("admin", &error))
        qFatal("%s", qPrintable(error));
    {
        QSqlQuery q(QSqlDatabase::database("admin"));
        q.exec("CREATE DATABASE " + name);
    }
    data::DbConnection::Close("admin");
    if (!server.Open("schema", &error))
        qFatal("%s", qPrintable(error));
    {
        QSqlDatabase db = QSqlDatabase::database("schema");
        if (!ServerSchema::Init(db, &error))
            qFatal("%s", qPrintable(error));
    }
    data::DbConnection::Close("schema");
    return server;
}

// The forwarded rows of every archive table, as COPY text.
std::vector<std::pair<QByteArray, QByteArray>> ForwardedRows(const ServerAddress& server) {
    QString error;
    if (!server.Open("dump", &error))
        qFatal("%s", qPrintable(error));
    std::vector<std::pair<QByteArray, QByteArray>> tables;
    {
        PgSession s(PgSession::handle(QSqlDatabase::database("dump")));
        for (const QString& t : ServerSchema::Tables())
            tables.emplace_back(t.toUtf8(), s.copyOut("COPY \"" + t.toUtf8() + "\" TO STDOUT"));
    }
    data::DbConnection::Close("dump");
    return tables;
}

// Stores `tables` into the empty archive `server` with one COPY per table in one transaction, as
// a bulk load in one session would; the seconds it took.
double CopySeconds(const ServerAddress& server,
                   const std::vector<std::pair<QByteArray, QByteArray>>& tables) {
    QString error;
    if (!server.Open("copy", &error))
        qFatal("%s", qPrintable(error));
    QElapsedTimer t;
    {
        PgSession s(PgSession::handle(QSqlDatabase::database("copy")));
        t.start();
        try {
            s.exec("BEGIN");
            for (const auto& [table, rows] : tables) {
                s.copyBegin("COPY \"" + table + "\" FROM STDIN");
                s.copyPut(rows);
                s.copyEnd();
            }
            s.exec("COMMIT");
        } catch (const ServerFailure& f) {
            qFatal("COPY failed: %s", qPrintable(f.text()));
        }
    }
    const double sec = double(t.nsecsElapsed()) / 1e9;
    data::DbConnection::Close("copy");
    return sec;
}

double TimedSave(QSqlDatabase& db, const reports::ReportData& data) {
    QElapsedTimer t;
    t.start();
    QString error;
    if (!reports::ArchiveWriter::Write(db, data, &error))
        qFatal("archive save failed: %s", qPrintable(error));
    return double(t.nsecsElapsed()) / 1e6;
}

// Records `count` audit events as the editors write them, in one transaction.
void RecordEvents(QSqlDatabase& db, int count) {
    QString error;
    const QJsonObject before{{QStringLiteral("PTip"), QStringLiteral("СЕ 301 R33 145-JAZ")}};
    const QJsonObject after{{QStringLiteral("PTip"), QStringLiteral("СЕ 303 R33 746-JAZ")}};
    const bool ok = data::DbConnection::InTransaction(
        db,
        [&] {
            for (int i = 0; i < count; ++i)
                if (!data::AuditTrail::Record(db,
                                              {QStringLiteral("admin"), data::AuditAction::Change,
                                               QStringLiteral("TTip"), QString::number(i),
                                               QStringLiteral("СЕ 303 R33 746-JAZ"), before, after},
                                              &error))
                    return false;
            return true;
        },
        &error);
    if (!ok)
        qFatal("recording audit events failed: %s", qPrintable(error));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int tests = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const QString url = qEnvironmentVariable("PROVIXM_LABARCHIVE_URL");
    if (url.isEmpty() || tests <= kSample) {
        out << "usage: PROVIXM_LABARCHIVE_URL=postgresql://user@host:port/db "
               "provixm-bench-labarchive [TESTS > 300]\n(bench/labarchive/run starts a private "
               "server and sets it)\n";
        return 2;
    }
    QString error;
    ServerAddress admin;
    if (!ServerAddress::fromUrl(url, &admin, &error))
        qFatal("%s", qPrintable(error));
    const QString suffix = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const ServerAddress server = NewArchive(admin, QStringLiteral("provixm_bench_") + suffix);

    QTemporaryDir dir;
    const QString file = dir.filePath("ProvixMDB.sqlite");
    if (!data::DbFile::Init(file, true, &error) || !data::DbConnection::Open(file, "stand", &error))
        qFatal("%s", qPrintable(error));
    QSqlDatabase db = QSqlDatabase::database("stand");
    const reports::ReportData data = test::FinishedTest(kPlaces, kPoints, "B");

    out << QStringLiteral("%1 archived tests of %2 points on %3 places, server %4\n")
               .arg(tests)
               .arg(kPoints)
               .arg(kPlaces)
               .arg(server.display());
    out.flush();
    std::vector<double> before;
    for (int i = 0; i < tests; ++i) {
        const double ms = TimedSave(db, data);
        if (i >= tests - kSample)
            before.push_back(ms);
    }
    Print(out, "archive save, forwarder not running", before);

    // The forwarder sends the whole queue in one round while the stand keeps saving, one test
    // every 20 ms, on this thread.
    LabArchiveService service(file, server, 3600 * 1000);
    std::vector<double> during;
    ForwardResult first;
    double roundSec = 0;
    QElapsedTimer clock;
    QTimer saver;
    saver.setInterval(20);
    QObject::connect(&saver, &QTimer::timeout, [&] {
        if (int(during.size()) < kSample)
            during.push_back(TimedSave(db, data));
    });
    QObject::connect(&service, &LabArchiveService::forwarded, [&](const ForwardResult& r) {
        first = r;
        roundSec = double(clock.nsecsElapsed()) / 1e9;
        saver.stop();
        app.quit();
    });
    clock.start();
    const std::clock_t cpuStart = std::clock();
    service.Start();
    saver.start();
    app.exec();
    const double cpuSec = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    if (!first.error.isEmpty())
        qFatal("forwarding stopped: %s", qPrintable(first.error));
    out << QStringLiteral("forwarded %1 tests (%2 result rows) in %3 s: %4 tests/s\n")
               .arg(first.sent)
               .arg(qint64(first.sent) * kPlaces * kPoints)
               .arg(roundSec, 0, 'f', 1)
               .arg(first.sent / roundSec, 0, 'f', 1);
    out << QStringLiteral("CPU of this process meanwhile (forwarder and the stand's saves): %1 s\n")
               .arg(cpuSec, 0, 'f', 1);
    out.flush();
    Print(out, "archive save, forwarder running", during);

    std::vector<double> after;
    for (int i = 0; i < kSample; ++i)
        after.push_back(TimedSave(db, data));
    Print(out, "archive save, forwarder idle again", after);

    // The same rows by plain COPY into an empty archive, in one session.
    const auto rows = ForwardedRows(server);
    qint64 rowCount = 0;
    for (const auto& [table, text] : rows)
        rowCount += text.count('\n');
    const double copySec =
        CopySeconds(NewArchive(admin, QStringLiteral("provixm_bench_copy_") + suffix), rows);
    out << QStringLiteral("the same %1 rows by COPY in one session: %2 s\n")
               .arg(rowCount)
               .arg(copySec, 0, 'f', 2);
    out << QStringLiteral("forwarding / COPY: %1 (goal <= 2)\n").arg(roundSec / copySec, 0, 'f', 2);

    // A long audit trail (the editors' changes since the last round) goes with the next round;
    // the tests saved meanwhile are sent first, so that the round times the events alone.
    service.ForwardNow();
    app.exec();
    constexpr int kEvents = 50000;
    RecordEvents(db, kEvents);
    clock.restart();
    service.ForwardNow();
    app.exec();
    if (!first.error.isEmpty() || first.eventsSent != kEvents)
        qFatal("audit events not forwarded: %d sent, %s", first.eventsSent,
               qPrintable(first.error));
    out << QStringLiteral("forwarded %1 audit events in %2 s: %3 events/s\n")
               .arg(first.eventsSent)
               .arg(roundSec, 0, 'f', 2)
               .arg(first.eventsSent / roundSec, 0, 'f', 0);
    out.flush();

    db = QSqlDatabase();
    data::DbConnection::Close("stand");
    return 0;
}
