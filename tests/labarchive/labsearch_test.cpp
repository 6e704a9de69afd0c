/*
 * Forwards two stands' archives to a PostgreSQL server and checks that reading them back there
 * gives what each stand's own file gives. The fixture prepares both files, sends them with
 * ForwardOnce, then opens one named Qt connection to the server and one to each file, which the
 * test bodies share. The tests walk down from search results to places, error points and reprint
 * data, asking server and file the same question and comparing answers. Server keys and local keys
 * differ, so each side is followed by its own keys and rows are paired by stand, local key, meter
 * numbers or position.
 */
#include "core/catalog/archivereprint.h"
#include "core/catalog/archivesearch.h"
#include "core/catalog/filearchivereader.h"
#include "core/data/dbconnection.h"
#include "core/labarchive/labarchivereader.h"
#include "core/labarchive/labarchivesearch.h"
#include "labfixture.h"

#include <QSet>
#include <QSqlQuery>
#include <functional>
#include <map>

namespace provixm::labarchive::test {

namespace {

// Names in Qt's process-wide connection registry. The test bodies fetch the open connections by
// these names and TearDown closes them by the same names, so other connections must not reuse
// them.
const QString kServer = QStringLiteral("labsearch-server");
const QString kNorthFile = QStringLiteral("labsearch-north");
const QString kSouthFile = QStringLiteral("labsearch-south");

// Two stands with the same local keys and meter numbers, both forwarded: the north one with
// three tests of three meters (the second meter unfit), the south one with two tests of one fit
// meter. The server is open for reading as the database editor opens it.
class LabSearch : public LabArchiveTest {
protected:
    // The order matters: the files must exist and be forwarded before the reading connections are
    // opened, because the tests assume a filled server from their first query.
    void SetUp() override {
        LabArchiveTest::SetUp();
        // A skip or a fatal assertion in the base SetUp returns from that function alone, so it
        // has to be asked for here. Otherwise the stands would be made without a working server.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The north stand's tests keep a rule, budgets, an interruption and references too.
        north = MakeStand(QStringLiteral("stand-north"), 3, 3, 4, true);
        // The numbers are tests, places per test and error points per place: 2 x 1 x 3 gives 6
        // results here, against 3 x 3 x 4 = 36 for the north stand.
        south = MakeStand(QStringLiteral("stand-south"), 2, 1, 3);
        for (const QString& file : {north, south}) {
            const ForwardResult r = ForwardOnce(file, server);
            // ASSERT leaves SetUp at the first stand that still has tests waiting, and the test
            // body then does not run.
            ASSERT_EQ(r.queued, 0) << r.error.toStdString();
        }
        QString error;
        ASSERT_TRUE(LabArchiveSearch::Open(server, kServer, &error)) << error.toStdString();
        ASSERT_TRUE(data::DbConnection::Open(north, kNorthFile, &error)) << error.toStdString();
        ASSERT_TRUE(data::DbConnection::Open(south, kSouthFile, &error)) << error.toStdString();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp gave up early, so connections may be closed
        // here that were never opened.
        data::DbConnection::Close(kNorthFile);
        data::DbConnection::Close(kSouthFile);
        // The check covers a SetUp that ended before the server was opened. Passing false fetches
        // the connection without reopening it, and the temporary handle is gone by the end of its
        // statement, as removeDatabase needs: Qt warns about a connection still in use if a handle
        // or query outlives it.
        if (QSqlDatabase::contains(kServer)) {
            QSqlDatabase::database(kServer, false).close();
            QSqlDatabase::removeDatabase(kServer);
        }
        LabArchiveTest::TearDown();
    }

    // Builds a fresh search object over the shared connection on each call, so the tests keep no
    // search state between queries.
    LabArchiveSearch lab() const { return LabArchiveSearch(QSqlDatabase::database(kServer)); }
    // Returns a value, so it can't use ASSERT, which needs a void function. A failed query is
    // recorded by EXPECT and comes back as an empty list, and the caller goes on with that.
    QVector<LabArchiveEntry> find(const LabArchiveFilter& filter) const {
        QString error;
        const auto found = lab().Find(filter, &error);
        EXPECT_TRUE(found) << error.toStdString();
        return found.value_or(QVector<LabArchiveEntry>());
    }
    // Names the connection for a stand. Anything other than the north stand maps to the south
    // file, which is enough for the two stands made here.
    static QString fileOf(const QString& stand) {
        return stand == QLatin1String("stand-north") ? kNorthFile : kSouthFile;
    }

    QString north;
    QString south;
};

// Compares two reports by their formatted texts. Datasets are matched by name, so their order may
// differ, while rows and fields are matched by position. A fatal failure here ends this helper but
// not the calling test, which continues with its next entry.
void ExpectSameTexts(const reports::ReportData& local, const reports::ReportData& server) {
    ASSERT_EQ(local.datasets().size(), server.datasets().size());
    for (const reports::ReportDataset& l : local.datasets()) {
        SCOPED_TRACE(l.name().toStdString());
        const reports::ReportDataset* s = server.find(l.name());
        ASSERT_NE(s, nullptr);
        // Both sizes are asserted before the loops, since the server's dataset is read with the
        // row and field indexes of the local one.
        ASSERT_EQ(l.rowCount(), s->rowCount());
        ASSERT_EQ(l.fields().size(), s->fields().size());
        for (int r = 0; r < l.rowCount(); ++r)
            for (int f = 0; f < l.fields().size(); ++f)
                EXPECT_EQ(l.text(r, f), s->text(r, f))
                    << "row " << r << " field " << l.fields()[f].name.toStdString();
    }
}

} // namespace

// Checks the unfiltered list as a whole first, then each entry against the file of the stand it
// names.
TEST_F(LabSearch, ListsEveryStandNewestFirstWithTheStandOfEachTest) {
    const QVector<LabArchiveEntry> all = find({});
    ASSERT_EQ(all.size(), 5);
    QSet<QPair<QString, qint64>> seen;
    for (int i = 0; i < all.size(); ++i) {
        // Both stands number their tests from the same local keys, so a local key alone would
        // repeat. The pair with the stand is what must give five different values.
        seen.insert({all[i].Stand, all[i].LocalIndex});
        if (i > 0) {
            // The order must be strict: a later date first and, for equal dates, the higher server
            // key first. Tests archived at the same moment therefore still have one fixed order.
            EXPECT_TRUE(all[i - 1].Entry.PDate > all[i].Entry.PDate ||
                        (all[i - 1].Entry.PDate == all[i].Entry.PDate &&
                         all[i - 1].Entry.PIndex > all[i].Entry.PIndex));
        }
    }
    EXPECT_EQ(seen.size(), 5);
    QString error;
    EXPECT_EQ(lab().Stands(&error), QStringList({"stand-north", "stand-south"}));

    // Each entry lists what its stand's file lists for the same test.
    for (const LabArchiveEntry& e : all) {
        SCOPED_TRACE(e.Stand.toStdString());
        catalog::ArchiveFilter everything;
        const auto local = catalog::ArchiveSearch(QSqlDatabase::database(fileOf(e.Stand)))
                               .find(everything, &error);
        ASSERT_TRUE(local) << error.toStdString();
        // The file's own key is what the server keeps as LocalIndex, so the match is made on that
        // and not on Entry.PIndex, which is the server's key.
        const auto same = std::find_if(local->cbegin(), local->cend(),
                                       [&](const auto& l) { return l.PIndex == e.LocalIndex; });
        // Asserted before the iterator is dereferenced below; a test absent from the file would
        // otherwise read past the end.
        ASSERT_NE(same, local->cend());
        EXPECT_EQ(e.Entry.PDate, same->PDate);
        EXPECT_EQ(e.Entry.Numbers, same->Numbers);
        EXPECT_EQ(e.Entry.Total, same->Total);
        EXPECT_EQ(e.Entry.TipName, same->TipName);
        EXPECT_EQ(e.Entry.TestName, same->TestName);
    }
}

TEST_F(LabSearch, FiltersByStandDateNumberAndVerdict) {
    // The two numbers are the tests expected from each stand. A negative north count marks a case
    // where only the total is checked.
    struct Case {
        const char* name;
        LabArchiveFilter filter;
        int north;
        int south;
    };
    // Applies one change to a default filter, so each case states just the conditions it is about
    // and leaves the others unset.
    auto with = [](auto change) {
        LabArchiveFilter f;
        change(f);
        return f;
    };
    // Meter numbers are built as M, the test's number, a dash and the place: M2-2 is the second
    // meter of the second test. So "m2-" finds one test at each stand, and "M3" finds one at the
    // north stand alone, as the south one has two tests. In "M_" the underscore would match any
    // character in an SQL LIKE pattern; taken literally it occurs in no number.
    const Case cases[] = {
        {"stand", with([](auto& f) { f.Stand = "stand-south"; }), 0, 2},
        {"unknown stand", with([](auto& f) { f.Stand = "stand-east"; }), 0, 0},
        {"number in any case", with([](auto& f) { f.Archive.Number = "m2-"; }), 1, 1},
        {"number of one stand", with([](auto& f) { f.Archive.Number = "M3"; }), 1, 0},
        {"pattern characters taken literally", with([](auto& f) { f.Archive.Number = "M_"; }), 0,
         0},
        {"unfit meter", with([](auto& f) { f.Archive.Total = results::TotalCode::Unfit; }), 3, 0},
        {"number and verdict of one meter", with([](auto& f) {
             // The second meter of each north test is unfit, so this number and verdict meet in
             // one place. The south tests have a single place and therefore no M2-2.
             f.Archive.Number = "M2-2";
             f.Archive.Total = results::TotalCode::Unfit;
         }),
         1, 0},
        {"number and verdict of different meters", with([](auto& f) {
             // The north stand's second test holds both M2-1, which is fit, and an unfit M2-2.
             // Finding nothing shows that both conditions must hold for the same meter; checking
             // them separately against the test would return it.
             f.Archive.Number = "M2-1";
             f.Archive.Total = results::TotalCode::Unfit;
         }),
         0, 0},
        {"stand and verdict", with([](auto& f) {
             f.Stand = "stand-south";
             f.Archive.Total = results::TotalCode::Unfit;
         }),
         0, 0},
        {"day of the tests", with([](auto& f) {
             // Both ends of the range are the same day, yet tests made during that day must be
             // found, so the last day counts in full and not just up to its midnight.
             f.Archive.From = QDate(2026, 3, 14);
             f.Archive.To = QDate(2026, 3, 14);
         }),
         3, 2},
        {"after the tests", with([](auto& f) { f.Archive.From = QDate(2026, 3, 15); }), 0, 0},
        {"before the tests", with([](auto& f) { f.Archive.To = QDate(2026, 3, 13); }), 0, 0},
        {"limit", with([](auto& f) { f.Archive.Limit = 2; }), -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<LabArchiveEntry> found = find(c.filter);
        // With a limit of 2 the total is fixed, but how it splits between the stands depends on
        // the order of the list, so the counts by stand are skipped.
        if (c.north < 0) {
            EXPECT_EQ(found.size(), 2);
            continue;
        }
        int north = 0, south = 0;
        for (const LabArchiveEntry& e : found)
            ++(e.Stand == QLatin1String("stand-north") ? north : south);
        EXPECT_EQ(north, c.north);
        EXPECT_EQ(south, c.south);
    }

    // A meter judged "Условно годен" under the guard band (code 3): the south stand's first test
    // reads so and is found by that verdict.
    ASSERT_TRUE(ServerExec("UPDATE \"TPositionCH\" SET \"PTotal\" = 3 WHERE \"PSecIndex\" = "
                           "(SELECT min(\"PIndex\") FROM \"TMeasure\" WHERE \"PStand\" = "
                           "'stand-south')"));
    // The updated test has one place, so changing that place also sets the verdict of the whole
    // test, and no other place on the server has this code.
    const QVector<LabArchiveEntry> conditional =
        find(with([](auto& f) { f.Archive.Total = results::TotalCode::Conditional; }));
    ASSERT_EQ(conditional.size(), 1);
    EXPECT_EQ(conditional[0].Stand, QStringLiteral("stand-south"));
    EXPECT_EQ(conditional[0].Entry.Total, results::TotalCode::Conditional);
    EXPECT_EQ(catalog::ArchiveSearch::totalText(conditional[0].Entry.Total),
              QStringLiteral("Условно годен"));

    // The type and the program are chosen by the names of the copies forwarded with the tests.
    QString error;
    const auto tips = lab().TipNames(&error);
    const auto tests = lab().TestNames(&error);
    ASSERT_TRUE(tips && tests) << error.toStdString();
    // A copy of the type travels with each test, so the server holds several rows of the same
    // name. The list of choices must fold them into one.
    ASSERT_EQ(tips->size(), 1);
    ASSERT_EQ(tests->size(), 1);
    EXPECT_EQ(find(with([&](auto& f) { f.TipName = tips->front(); })).size(), 5);
    EXPECT_EQ(find(with([&](auto& f) { f.TestName = tests->front(); })).size(), 5);
    EXPECT_TRUE(find(with([](auto& f) { f.TipName = "no such type"; })).isEmpty());
}

// Goes down both archives in step, from a test to its places and from a place to its results, then
// builds the report from each side. The keys are left out of the comparisons because server and
// file assign their own.
TEST_F(LabSearch, ATestOpensToItsPlacesAndPointsAndReprintsAsInItsFile) {
    LabArchiveFilter southOnly;
    southOnly.Stand = QStringLiteral("stand-south");
    LabArchiveFilter northOnly;
    northOnly.Stand = QStringLiteral("stand-north");
    for (const LabArchiveFilter& filter : {northOnly, southOnly}) {
        for (const LabArchiveEntry& e : find(filter)) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(e.Stand).arg(e.LocalIndex).toStdString());
            const QSqlDatabase file = QSqlDatabase::database(fileOf(e.Stand));
            const catalog::ArchiveSearch local(file);
            QString error;
            const auto places = lab().Places(e.Entry.PIndex, &error);
            // The same test is asked for by two keys: the server's PIndex above and the stand's
            // LocalIndex here.
            const auto localPlaces = local.places(e.LocalIndex, &error);
            ASSERT_TRUE(places && localPlaces) << error.toStdString();
            ASSERT_EQ(places->size(), localPlaces->size());
            // Places are paired by position, so this also requires both sides to return them in
            // the same order. The same holds for the results below.
            for (int p = 0; p < places->size(); ++p) {
                const catalog::ArchivePlace& a = (*places)[p];
                const catalog::ArchivePlace& b = (*localPlaces)[p];
                EXPECT_EQ(std::tie(a.PPositionCh, a.PNumber, a.PSensitivity, a.PSamochod, a.PSchDev,
                                   a.PSchDevS, a.PTotal),
                          std::tie(b.PPositionCh, b.PNumber, b.PSensitivity, b.PSamochod, b.PSchDev,
                                   b.PSchDevS, b.PTotal));
                // Each side's results are looked up by the key of its own place; using one key for
                // both would reach unrelated rows.
                const auto results = lab().Results(a.PIndex, &error);
                const auto localResults = local.results(b.PIndex, &error);
                ASSERT_TRUE(results && localResults) << error.toStdString();
                ASSERT_EQ(results->size(), localResults->size());
                for (int r = 0; r < results->size(); ++r) {
                    const catalog::ArchiveResult& x = (*results)[r];
                    const catalog::ArchiveResult& y = (*localResults)[r];
                    EXPECT_EQ(
                        std::tie(x.PPointNumber, x.PPersentU, x.PPersentI, x.PKM, x.PMeasure,
                                 x.PSKOMeasure, x.PCountMeasure, x.PAngle, x.PPhaseUB, x.PPhaseIB),
                        std::tie(y.PPointNumber, y.PPersentU, y.PPersentI, y.PKM, y.PMeasure,
                                 y.PSKOMeasure, y.PCountMeasure, y.PAngle, y.PPhaseUB, y.PPhaseIB));
                }
            }

            reports::ReportData fromFile;
            reports::ReportData fromServer;
            ASSERT_TRUE(catalog::ArchiveReprint::Build(file, e.LocalIndex, fromFile, &error))
                << error.toStdString();
            // The file of the test's own stand is passed along with the server's key, so whatever
            // the reprint takes from a local file is the same in both reports.
            ASSERT_TRUE(lab().Reprint(e.Entry.PIndex, file, fromServer, &error))
                << error.toStdString();
            ExpectSameTexts(fromFile, fromServer);
        }
    }
    reports::ReportData none;
    QString error;
    // A key that no test has must give false with a message the user can read, not a report
    // without rows.
    EXPECT_FALSE(lab().Reprint(-1, QSqlDatabase::database(kNorthFile), none, &error));
    EXPECT_EQ(error, QStringLiteral("Испытание не найдено в архиве"));
}

// The browser's two readers over the same archived tests: what the laboratory archive lists,
// with its places, error points and reprint, is what each stand's file lists for its tests.
TEST_F(LabSearch, BothReadersGiveTheSameRowsAndTotals) {
    // The north stand's first test has a conditionally fit meter and no unfit one, in the file
    // and on the server alike.
    const qint64 first =
        ServerScalar("SELECT min(\"PLocalIndex\") FROM \"TMeasure\" WHERE \"PStand\" = "
                     "'stand-north'")
            .toLongLong();
    // Place 1 gets code 3 (conditional), places 2 and 3 get code 1 (fit). Overwriting place 2
    // matters: it was unfit, and the first test would otherwise still be found among the unfit
    // ones.
    ASSERT_TRUE(ServerExec(QStringLiteral("UPDATE \"TPositionCH\" SET \"PTotal\" = CASE "
                                          "\"PPositionCh\" WHEN 1 THEN 3 ELSE 1 END WHERE "
                                          "\"PSecIndex\" = (SELECT "
                                          "\"PIndex\" FROM \"TMeasure\" WHERE \"PStand\" = "
                                          "'stand-north' AND \"PLocalIndex\" = %1)")
                               .arg(first)));
    // The tests were forwarded in SetUp, and a later change in the file does not reach the server
    // by itself, so the same update is made on both sides to keep them comparable.
    ASSERT_TRUE(QSqlQuery(QSqlDatabase::database(kNorthFile))
                    .exec(QStringLiteral("update TPositionCH set PTotal = case PPositionCh "
                                         "when 1 then 3 else 1 end where PSecIndex = %1")
                              .arg(first)));

    QString error;
    // The reader gets a connection name of its own, apart from the one opened in SetUp, and the
    // north file's connection for printing.
    const std::unique_ptr<LabArchiveReader> labReader =
        LabArchiveReader::open(server, QStringLiteral("labsearch-reader"), kNorthFile, &error);
    ASSERT_TRUE(labReader) << error.toStdString();
    // Keyed by stand name because a file reader serves one stand, while the laboratory reader
    // returns both. The loop below keeps pointers to these readers, so the map must outlive the
    // rows collected there.
    const std::map<QString, catalog::FileArchiveReader> files{
        {QStringLiteral("stand-north"),
         catalog::FileArchiveReader(QSqlDatabase::database(kNorthFile))},
        {QStringLiteral("stand-south"),
         catalog::FileArchiveReader(QSqlDatabase::database(kSouthFile))}};

    // The program is picked from each reader's own choices by its name.
    using Pick = std::function<void(catalog::ArchiveQuery&, const catalog::ArchiveChoices&)>;
    // Keys of programs may differ between the readers, so the choice is made by text and the key
    // is taken from the choices of the reader being queried. If no choice has that name, the query
    // stays unfiltered. The name is captured by value because the returned function outlives the
    // parameter.
    const auto programNamed = [](const QString& name) -> Pick {
        return [name](catalog::ArchiveQuery& q, const catalog::ArchiveChoices& c) {
            for (const catalog::ArchiveChoice& choice : c.tests)
                if (choice.text == name)
                    q.test = choice.key;
        };
    };
    // value(0) gives an empty entry when the list has none, so a missing program fails the
    // assertion below instead of reading outside the list.
    const QString program = labReader->choices(&error).tests.value(0).text;
    ASSERT_FALSE(program.isEmpty()) << error.toStdString();
    using results::TotalCode;
    // Counts are for both stands together, and a test counts if at least one of its meters has the
    // verdict. After the update above, unfit leaves the north stand's tests 2 and 3, hence 2;
    // conditional is its test 1 alone; fit is all 5, since each test has at least one fit meter.
    const struct {
        const char* what;
        Pick pick;
        int found;
    } cases[] = {
        {"everything", [](auto&, auto&) {}, 5},
        {"meter number", [](auto& q, auto&) { q.filter.Number = "m2-"; }, 2},
        {"fit meter", [](auto& q, auto&) { q.filter.Total = TotalCode::Fit; }, 5},
        {"unfit meter", [](auto& q, auto&) { q.filter.Total = TotalCode::Unfit; }, 2},
        {"conditional meter", [](auto& q, auto&) { q.filter.Total = TotalCode::Conditional; }, 1},
        {"no verdict", [](auto& q, auto&) { q.filter.Total = TotalCode::None; }, 0},
        {"day of the tests",
         [](auto& q, auto&) {
             q.filter.From = QDate(2026, 3, 14);
             q.filter.To = QDate(2026, 3, 14);
         },
         5},
        {"program", programNamed(program), 5},
    };
    // Each listed test as both readers give it, by its stand and meters.
    using Key = std::pair<QString, QString>;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        catalog::ArchiveQuery labQuery;
        // The query is built separately for each reader from that reader's own choices, here and
        // in the loop over the files.
        c.pick(labQuery, labReader->choices(&error));
        const auto fromLab = labReader->find(labQuery, &error);
        ASSERT_TRUE(fromLab) << error.toStdString();
        std::map<Key, catalog::ArchiveEntry> labRows;
        for (const catalog::ArchiveEntry& e : *fromLab)
            labRows[{e.stand, e.Numbers}] = e;
        // Each row is kept with the reader it came from, since its places and results can be read
        // only through that one.
        std::map<Key, std::pair<catalog::ArchiveEntry, const catalog::FileArchiveReader*>> fileRows;
        for (const auto& [stand, file] : files) {
            catalog::ArchiveQuery fileQuery;
            c.pick(fileQuery, file.choices(&error));
            const auto found = file.find(fileQuery, &error);
            ASSERT_TRUE(found) << error.toStdString();
            for (const catalog::ArchiveEntry& e : *found)
                fileRows[{stand, e.Numbers}] = {e, &file};
        }
        // Rows with the same stand and meter numbers would overwrite each other in the map, so
        // this count also shows that the pairs are distinct. The fixed number catches the case
        // where both readers are wrong in the same way.
        EXPECT_EQ(int(labRows.size()), c.found);
        ASSERT_EQ(labRows.size(), fileRows.size());
        for (const auto& [key, l] : labRows) {
            SCOPED_TRACE((key.first + QLatin1Char(' ') + key.second).toStdString());
            // Checked first because at() throws for a missing key, which would end the test
            // without naming the row.
            ASSERT_EQ(fileRows.count(key), 1u);
            const auto& [f, file] = fileRows.at(key);
            EXPECT_EQ(std::tie(l.PDate, l.Total, l.TipName, l.TestName),
                      std::tie(f.PDate, f.Total, f.TipName, f.TestName));
            const auto labPlaces = labReader->places(l.PIndex, &error);
            const auto filePlaces = file->places(f.PIndex, &error);
            ASSERT_TRUE(labPlaces && filePlaces) << error.toStdString();
            ASSERT_EQ(labPlaces->size(), filePlaces->size());
            for (int p = 0; p < labPlaces->size(); ++p) {
                const catalog::ArchivePlace& a = (*labPlaces)[p];
                const catalog::ArchivePlace& b = (*filePlaces)[p];
                EXPECT_EQ(std::tie(a.PPositionCh, a.PNumber, a.PSchDevS, a.PTotal),
                          std::tie(b.PPositionCh, b.PNumber, b.PSchDevS, b.PTotal));
                const auto labResults = labReader->results(a.PIndex, &error);
                const auto fileResults = file->results(b.PIndex, &error);
                ASSERT_TRUE(labResults && fileResults) << error.toStdString();
                ASSERT_EQ(labResults->size(), fileResults->size());
                for (int r = 0; r < labResults->size(); ++r)
                    EXPECT_EQ(std::tie((*labResults)[r].PPointNumber, (*labResults)[r].PMeasure),
                              std::tie((*fileResults)[r].PPointNumber, (*fileResults)[r].PMeasure));
            }
        }
    }
    // The conditional meter makes its test conditional in both. The north stand's reprints
    // read alike (the laboratory reader prints with the north file's protocol row).
    const catalog::FileArchiveReader& northFile = files.at(QStringLiteral("stand-north"));
    const auto listed = northFile.find({}, &error);
    ASSERT_TRUE(listed) << error.toStdString();
    for (const catalog::ArchiveEntry& f : *listed) {
        SCOPED_TRACE(f.Numbers.toStdString());
        catalog::ArchiveQuery same;
        // The first of the listed numbers is enough to find the test within its stand. The stand
        // has to be set as well, because the south stand uses the same numbers: M1-1 exists in
        // both.
        same.filter.Number = f.Numbers.section(QLatin1Char(','), 0, 0);
        same.stand = QStringLiteral("stand-north");
        const auto onServer = labReader->find(same, &error);
        ASSERT_TRUE(onServer && onServer->size() == 1) << error.toStdString();
        // The key read from the server at the start was the stand's local one, so it can be
        // compared with the file's PIndex directly.
        if (f.PIndex == first) {
            EXPECT_EQ(f.Total, TotalCode::Conditional);
            EXPECT_EQ(onServer->at(0).Total, TotalCode::Conditional);
        }
        reports::ReportData fromFile;
        reports::ReportData fromServer;
        ASSERT_TRUE(northFile.reprintData(f.PIndex, fromFile, &error)) << error.toStdString();
        ASSERT_TRUE(labReader->reprintData(onServer->at(0).PIndex, fromServer, &error))
            << error.toStdString();
        ExpectSameTexts(fromFile, fromServer);
    }
    // Only the file keeps changes.
    EXPECT_TRUE(northFile.supportsChanges());
    EXPECT_FALSE(labReader->supportsChanges());
    // The refusal must come with a message as well as false, so that a caller has a reason to
    // show.
    EXPECT_FALSE(labReader->remove({first}, QStringLiteral("причина"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// What the north stand's tests keep beside the nine tables is on the server under their keys,
// each budget linked to the server's result.
TEST_F(LabSearch, TheTablesKeptBesideArriveUnderTheServersKeys) {
    // The north stand has 3 tests, and each brings one rule, one interruption and two references,
    // one of them accepted although expired. Budgets are one per result: 3 tests x 3 places x 4
    // points = 36. Their query climbs from result to place to test and also compares the local
    // result key, so a budget attached to the wrong result would lower the count.
    const struct {
        const char* sql;
        int rows;
    } counts[] = {
        {"SELECT count(*) FROM \"TMeasureDecision\" d JOIN \"TMeasure\" m ON m.\"PIndex\" = "
         "d.\"PMeasure\" WHERE m.\"PStand\" = 'stand-north' AND d.\"PDecisionRule\" = 'с "
         "защитной полосой'",
         3},
        {"SELECT count(*) FROM \"TTestResumption\" WHERE \"PContinued\" - \"PInterrupted\" = "
         "interval '15 min 30 s'",
         3},
        {"SELECT count(*) FROM \"TMeasureReference\" WHERE \"PSerial\" = '0451' AND "
         "\"PExpiredAcceptedBy\" = 'operator' AND \"PExpiredAcceptedAt\" = '2026-03-14 "
         "10:29:00+00' AND \"PValidUntil\" = '2026-03-01'",
         3},
        {"SELECT count(*) FROM \"TMeasureReference\" WHERE \"PExpiredAcceptedBy\" IS NULL", 3},
        {"SELECT count(*) FROM \"TResultUncertainty\" u JOIN \"TResult\" r ON r.\"PIndex\" = "
         "u.\"PResult\" JOIN \"TPositionCH\" c ON c.\"PIndex\" = r.\"PSecIndex\" WHERE "
         "c.\"PSecIndex\" = u.\"PMeasure\" AND r.\"PLocalIndex\" = u.\"PLocalResult\"",
         3 * 3 * 4},
        {"SELECT count(*) FROM \"TResultUncertainty\" WHERE \"PResult\" IS NULL", 0},
    };
    // The SQL holds Cyrillic text, so it is converted as UTF-8; a Latin-1 conversion would garble
    // the value compared with.
    for (const auto& c : counts)
        EXPECT_EQ(ServerScalar(QString::fromUtf8(c.sql)).toInt(), c.rows) << c.sql;
}

// Tries the writes on the connection the search itself uses, since the refusal has to hold there.
TEST_F(LabSearch, TheOpenedServerRefusesEveryWrite) {
    QSqlQuery q(QSqlDatabase::database(kServer));
    for (const char* sql : {"DELETE FROM \"TResult\"", "DELETE FROM \"TMeasure\"",
                            "UPDATE \"TPositionCH\" SET \"PNumber\" = 'x'"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(q.exec(QString::fromLatin1(sql)));
    }
    // Counted through the fixture's own query: 3 north and 2 south tests must still be there after
    // the attempts.
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 5);
}

TEST_F(LabSearch, AServerThatCannotBeReachedIsReportedAndLeavesNoConnection) {
    // A copy of the working address with just the endpoint changed, so the failure can come from
    // nothing but reaching the server.
    ServerAddress nowhere = server;
    nowhere.host = QStringLiteral("127.0.0.1");
    nowhere.port = 1; // nothing listens there
    // Bounds the wait on a machine where the attempt is not refused at once.
    nowhere.connectTimeoutSec = 2;
    QString error;
    EXPECT_FALSE(LabArchiveSearch::Open(nowhere, QStringLiteral("labsearch-nowhere"), &error));
    EXPECT_FALSE(error.isEmpty());
    // A failed Open must take its name out of Qt's registry again, or a half-made connection would
    // stay behind for the next use of that name.
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("labsearch-nowhere")));
}

} // namespace provixm::labarchive::test
