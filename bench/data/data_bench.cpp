// Timings of the data module on a large file: 100 000 archived result rows and a 1 000-point
// test program. Run by hand: build/bench/data/data_bench
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/tdm.h"
#include "core/session/operatorinterface.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace provixm;

namespace {

// Lets the data module run without an operator. Only errors are printed and counted, other
// messages are dropped, and yes/no questions are answered with no.
class SilentUi : public session::OperatorInterface {
public:
    int errors = 0;
    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString&, session::MessageIcon icon) override {
        if (icon != session::MessageIcon::Error)
            return;
        ++errors;
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    bool askYesNo(const QString&, const QString&, session::MessageIcon) override { return false; }
    std::optional<std::array<double, 3>> askReadings(const session::ReadingsRequest& r) override {
        // Hands back the readings that came with the request, as if the operator had left them
        // unchanged.
        return r.Previous;
    }
};

QTemporaryDir* dir;
QString file;
// Key of the 1 000-point program. buildFile sets it, and Refresh and LoadTestPoints use it to find
// the program, so the file must be built before they run.
qint64 bigProgram = 0;

bool exec(QSqlQuery& q, const QVariantList& binds) {
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    return q.exec();
}

// 3 334 archived tests of three meters with ten error points each: 100 020 TResult rows.
bool buildFile() {
    dir = new QTemporaryDir;
    file = dir->filePath("ProvixMDB.sqlite");
    QString error;
    if (!data::DbFile::Init(file, true, &error) ||
        !data::DbConnection::Open(file, "bench-fill", &error))
        return false;
    QSqlDatabase db = QSqlDatabase::database("bench-fill");
    // The whole fill is one transaction, as SQLite would otherwise commit more than 100 000
    // inserts one at a time.
    db.transaction();
    QSqlQuery t(db), pt(db), m(db), p(db), r(db);
    t.exec("insert into TTest (PNameTable, PDescription) values ('Большая', '1000 точек')");
    // Read straight after the insert, since the points below need this key as their PSecIndex.
    bigProgram = t.lastInsertId().toLongLong();
    // The four ? marks take the program's key, PNumPoint, PNumPoint1 and PPersentI. For i = 1000
    // these last three are 1000, 10000 and 41, as 1000 % 120 + 1 = 41.
    pt.prepare("insert into TTestPoint (PSecIndex, PNumPoint, PNumPoint1, PPersentU, PPhaseUA, "
               "PPhaseUB, PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PLC, "
               "PFrequency, PTimeS, PMeasureMax, PMeasureMin, PCountMeasure, PMode, PEnergy, "
               "PTarif) values (?, ?, ?, 100, 1, 1, 1, ?, 1, 1, 1, 0.5, 1, 50, 5, 1, -1, 3, 0, 0, "
               "null)");
    // Program numbers in descending storage order, so the renumbering has to sort.
    for (int i = 1000; i >= 1; --i)
        exec(pt, {bigProgram, i, i * 10, double(i % 120 + 1)});
    m.prepare("insert into TMeasure (PDate, PPointerTip, PPointerTest) values (?, 1, ?)");
    p.prepare("insert into TPositionCH (PSecIndex, PPositionCh, PNumber, PTotal) "
              "values (?, ?, ?, 1)");
    r.prepare("insert into TResult (PSecIndex, PPointNumber, PPersentU, PPhaseUA, PPhaseUB, "
              "PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PMeasure, PSKOMeasure, "
              "PMeasureMax, PMeasureMin, PCountMeasure, PTimeS, PAngle) values (?, ?, 100, 1, "
              "1, 1, 100, 1, 1, 1, '0.5 L', 0.12, 0.01, 1, -1, 3, '5', 60)");
    int results = 0;
    // The loop is bounded by the rows written, not by tests. Each test adds 30, so after 3 333
    // tests there are 99 990 and one more test brings the total to 100 020.
    for (int test = 0; results < 100000; ++test) {
        exec(m, {QStringLiteral("2025-01-01T10:00:00"), bigProgram});
        const qint64 mk = m.lastInsertId().toLongLong();
        for (int ch = 1; ch <= 3; ++ch) {
            // Test and place make the number unique, from "0-1" to "3333-3".
            exec(p, {mk, ch, QStringLiteral("%1-%2").arg(test).arg(ch)});
            const qint64 pk = p.lastInsertId().toLongLong();
            for (int point = 1; point <= 10; ++point, ++results)
                exec(r, {pk, point});
        }
    }
    // The result is kept so that the connection is closed whether or not the commit succeeded. The
    // benchmarks open the file again through TDM.
    const bool ok = db.commit();
    data::DbConnection::Close("bench-fill");
    return ok;
}

void StartupOpen(benchmark::State& state) {
    SilentUi ui;
    for (auto _ : state) {
        // Constructed inside the loop, so each pass is a complete opening, and the destruction of
        // the module is timed with it.
        data::TDM dm(ui);
        if (!dm.DataModuleCreate(file))
            state.SkipWithError("start-up failed");
    }
}

void Refresh(benchmark::State& state) {
    SilentUi ui;
    data::TDM dm(ui);
    dm.DataModuleCreate(file);
    // LoadTestPoints takes no key, so the test table has to stand on the big program before the
    // call. All of this set-up is outside the timed loop.
    dm.ADOTest1().locate("PIndex", bigProgram);
    dm.LoadTestPoints(true, true);
    // The argument comes from the registration below: 0 leaves the archive closed, 1 opens it, and
    // the difference between the two figures is what the open archive costs.
    if (state.range(0))
        dm.openArchive();
    for (auto _ : state)
        if (!dm.Refresh(false).done)
            state.SkipWithError("refresh failed");
    state.SetLabel(state.range(0) ? "with TTestBuf and the archive open" : "with TTestBuf open");
}

void LoadTestPoints(benchmark::State& state) {
    SilentUi ui;
    data::TDM dm(ui);
    dm.DataModuleCreate(file);
    dm.ADOTest1().locate("PIndex", bigProgram);
    dm.ADOHand().setValue("PProgon", 1); // with the warm-up row
    // The expected 1 001 rows are the program's 1 000 points and the warm-up row. The count is
    // checked in each pass, so a load of some other program cannot pass for a good timing.
    for (auto _ : state)
        if (!dm.LoadTestPoints(true, true) ||
            dm.ADOTestBuf().count() != 1001)
            state.SkipWithError("load failed");
}

BENCHMARK(StartupOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(Refresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadTestPoints)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // No windows are made here, so QCoreApplication is enough. It must exist before the first
    // database is opened, because Qt's SQL drivers need it.
    QCoreApplication app(argc, argv);
    // Runs before the fill, so that a call with --help ends without building the large file.
    benchmark::Initialize(&argc, argv);
    if (!buildFile()) {
        std::fprintf(stderr, "could not build the benchmark file\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Each benchmark's TDM is local to its function and gone by now, so the folder is removed
    // after its last user.
    delete dir;
    return 0;
}
