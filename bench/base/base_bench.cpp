// Timings of the database editor's archive on a file with 100 020 archived results (3 334 tests
// of three meters, ten error points each): the archive page opened, a meter-number search, the
// newest tests listed, the reprint datasets of one test. Run by hand: build/bench/base/base_bench
#include "archivepage.h"
#include "core/catalog/archivereprint.h"
#include "core/catalog/archivesearch.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/session/operatorinterface.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace provixm;

namespace {

// Stands in for the operator so that no dialog can halt a timing. Messages go to stderr, each
// yes/no question is answered with no, and a request for readings gets an empty answer.
class SilentUi : public session::OperatorInterface {
public:
    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString&, session::MessageIcon) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool askYesNo(const QString&, const QString&, session::MessageIcon) override { return false; }
    std::optional<std::array<double, 3>> askReadings(const session::ReadingsRequest&) override {
        return std::nullopt;
    }
};

// Created by buildFile and deleted by main only after the connection is closed, because deleting
// it removes the folder with the database in it.
QTemporaryDir* dir;
QString file;
const QString kConnection = QStringLiteral("bench-base");
constexpr int kTests = 3334;

// Binds by position, so the list must follow the order of the ? marks. A false result lets
// buildFile stop at the first failed insert.
bool exec(QSqlQuery& q, const QVariantList& binds) {
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    return q.exec();
}

// Creates the database, opens it as kConnection and fills it. The connection stays open on return,
// since the benchmarks look it up by that name.
bool buildFile() {
    dir = new QTemporaryDir;
    file = dir->filePath("ProvixMDB.sqlite");
    QString error;
    if (!data::DbFile::Init(file, true, &error) ||
        !data::DbConnection::Open(file, kConnection, &error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(kConnection);
    // One transaction holds all 113 356 inserts (3 334 tests, 10 002 meters, 100 020 results).
    // Without it SQLite would commit each insert by itself, which takes far longer.
    db.transaction();
    QSqlQuery m(db), p(db), r(db);
    m.prepare("insert into TMeasure (PDate, PPointerTip, PPointerTest) values (?, ?, ?)");
    p.prepare("insert into TPositionCH (PSecIndex, PPositionCh, PNumber, PSensitivity, PSamochod, "
              "PSchDev, PSchDevS, PTotal) values (?, ?, ?, 1, 2, 1, 'Годен', ?)");
    r.prepare("insert into TResult (PSecIndex, PPointNumber, PPersentU, PPhaseUA, PPhaseUB, "
              "PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PMeasure, PSKOMeasure, "
              "PMeasureMax, PMeasureMin, PCountMeasure, PTimeS, PAngle) values "
              "(?, ?, 100, 1, 1, 1, ?, 1, 1, 1, '0.5 L', ?, 0.01, 1, -1, 3, '5', 60)");
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
    for (int t = 0; t < kTests; ++t) {
        // Tests lie three hours apart, so t = 8 is dated 2 January 2024, 08:00. The two pointers
        // cycle through 1 to 4 and 1 to 3, which gives the rows some variety.
        if (!exec(m, {start.addSecs(qint64(t) * 3 * 3600).toString(Qt::ISODate), 1 + t % 4,
                      1 + t % 3}))
            return false;
        const qint64 mk = m.lastInsertId().toLongLong();
        for (int place = 1; place <= 3; ++place) {
            // Three numbers per test without overlap: t = 0 gives 4200001 to 4200003, t = 1 starts
            // at 4200004. BM_NumberSearch relies on each number occurring once. The third place
            // gets PTotal 2, the others 1.
            if (!exec(p, {mk, place, QString::number(4200000 + t * 3 + place), place == 3 ? 2 : 1}))
                return false;
            const qint64 pk = p.lastInsertId().toLongLong();
            // PPersentI runs from 10 to 100 and PMeasure from 0 to 0.49, so the values differ from
            // point to point.
            for (int n = 1; n <= 10; ++n)
                if (!exec(r, {pk, n, 10.0 * n, 0.01 * ((t + n) % 50)}))
                    return false;
        }
    }
    return db.commit();
}

void BM_OpenArchivePage(benchmark::State& state) {
    SilentUi ui;
    for (auto _ : state) {
        // The page is built and destroyed in each pass, so the figure covers both.
        provixm::base::ArchivePage page(kConnection, dir->path(), ui);
        benchmark::DoNotOptimize(page.entries().size());
    }
}
BENCHMARK(BM_OpenArchivePage)->Unit(benchmark::kMillisecond);

void BM_NumberSearch(benchmark::State& state) {
    catalog::ArchiveSearch search(QSqlDatabase::database(kConnection));
    QString error;
    // Called before the loop, so that the cost of making the indexes does not count as search
    // time.
    search.ensureIndexes(&error);
    catalog::ArchiveFilter f;
    // Belongs to t = 1666, place 3: 4200000 + 4998 + 3. A smaller kTests or another numbering in
    // buildFile can leave this search without a match.
    f.Number = QStringLiteral("4205001");
    for (auto _ : state) {
        const auto list = search.find(f, &error);
        if (!list || list->size() != 1)
            state.SkipWithError("search failed");
    }
}
BENCHMARK(BM_NumberSearch)->Unit(benchmark::kMillisecond);

// The page's first list: the newest tests up to its limit, each with its overall verdict.
void BM_ListNewest(benchmark::State& state) {
    catalog::ArchiveSearch search(QSqlDatabase::database(kConnection));
    QString error;
    search.ensureIndexes(&error);
    catalog::ArchiveFilter f;
    f.Limit = provixm::base::ArchivePage::ListLimit;
    for (auto _ : state) {
        const auto list = search.find(f, &error);
        // The list has to come back full, so kTests must not fall below ListLimit.
        if (!list || list->size() != f.Limit)
            state.SkipWithError("search failed");
    }
}
BENCHMARK(BM_ListNewest)->Unit(benchmark::kMillisecond);

void BM_ReprintDatasets(benchmark::State& state) {
    QString error;
    for (auto _ : state) {
        // A new ReportData for each pass, so nothing from the pass before is reused. The key
        // passed below is 1667 each time.
        reports::ReportData data;
        if (!catalog::ArchiveReprint::Build(QSqlDatabase::database(kConnection), kTests / 2, data,
                                            &error))
            state.SkipWithError("reprint failed");
    }
}
BENCHMARK(BM_ReprintDatasets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, because the platform plugin is chosen
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!buildFile()) {
        std::fprintf(stderr, "could not build the archive file\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connection is closed first, so that the file is no longer open when its folder is
    // removed.
    data::DbConnection::Close(kConnection);
    delete dir;
    return 0;
}
