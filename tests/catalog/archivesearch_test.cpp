/*
 * These tests check searching, listing, deleting and exporting archived tests. The fixture fills
 * three linked tables: a test in TMeasure, its meters in TPositionCH and their points in TResult,
 * each child row holding its parent's key in PSecIndex. Searches come back newest first, and the
 * expected lists depend on that order as well as on the keys. Deletion must take the whole chain
 * or nothing, and the CSV export is built from the entries a search returned.
 */
#include "catalogfixture.h"
#include "core/catalog/archivecsv.h"
#include "core/catalog/archivesearch.h"
#include "core/data/dbfile.h"

#include <QSqlQuery>
#include <functional>

using namespace provixm;
using namespace provixm::catalog;
using provixm::catalog::test::CatalogTest;

namespace {

// Starts from a default filter and lets the lambda change it, so a case spells out just the fields
// it is about.
ArchiveFilter With(const std::function<void(ArchiveFilter&)>& set) {
    ArchiveFilter f;
    set(f);
    return f;
}

// A small archive: tests on two types and two programs over three months, meters named by year.
class ArchiveSearchTest : public CatalogTest {
protected:
    // Four tests with 2, 1, 3 and 1 meters make 7 places, and two points each make 14 results; the
    // deletion tests count on these sums.
    void SetUp() override {
        CatalogTest::SetUp();
        // date, type, program, {number, total} per place
        AddTest("2026-01-10T09:00:00", 1, 1, {{"A-2026-001", 1}, {"A-2026-002", 2}});
        AddTest("2026-02-05T10:30:00", 2, 1, {{"B-77", 1}});
        // Falls on the same day as the previous test but later, so day limits and ordering within
        // a day can be checked. It also repeats meter A-2026-001 from January.
        AddTest("2026-02-05T14:00:00", 1, 2, {{"A-2026-001", 1}, {"C-5", 1}, {"C-6", 1}});
        // The number contains % and _, which are wildcards in an SQL LIKE, and the total 0 stands
        // for no verdict.
        AddTest("2026-03-01T08:00:00", 2, 2, {{"50%_x", 0}});
    }

    // Inserts from the top down because each level needs the key of the one above. Places are
    // numbered from 1, and each gets points 1 and 2 with the measures 0.1 and 0.2. Returns the key
    // of the test and also appends it to keys.
    qint64 AddTest(const char* date, int tip, int test,
                   std::initializer_list<std::pair<const char*, int>> places) {
        const qint64 m =
            Exec("insert into TMeasure (PDate, PPointerTip, PPointerTest) values (?,?,?)",
                 {date, tip, test});
        int n = 0;
        for (const auto& [number, total] : places) {
            const qint64 p =
                Exec("insert into TPositionCH (PSecIndex, PPositionCh, PNumber, PTotal) "
                     "values (?,?,?,?)",
                     {m, ++n, QString::fromUtf8(number), total});
            for (int point = 1; point <= 2; ++point)
                Exec(
                    "insert into TResult (PSecIndex, PPointNumber, PMeasure, PKM) values (?,?,?,?)",
                    {p, point, 0.1 * point, "1"});
        }
        keys.append(m);
        return m;
    }

    // Returns the keys in the order the search gave them, so comparing with a list checks the
    // sorting too. A failed search is reported and then counts as empty.
    QVector<qint64> Found(const ArchiveFilter& f) {
        QString error;
        const auto list = ArchiveSearch(db()).find(f, &error);
        EXPECT_TRUE(list) << error.toStdString();
        QVector<qint64> found;
        for (const ArchiveEntry& e : list.value_or(QVector<ArchiveEntry>{}))
            found << e.PIndex;
        return found;
    }

    // Keys in the order of the AddTest calls, oldest first, which is the reverse of the order in
    // which a search returns them.
    QVector<qint64> keys;
};

} // namespace

TEST_F(ArchiveSearchTest, EachFilterAloneAndTogetherNewestFirst) {
    // The two February tests are told apart by type: febB has type 2 and ran at 10:30, febA has
    // type 1 and ran at 14:00.
    const qint64 jan = keys[0], febB = keys[1], febA = keys[2], mar = keys[3];
    const struct {
        const char* what;
        ArchiveFilter filter;
        QVector<qint64> expected;
    } cases[] = {
        {"everything", {}, {mar, febA, febB, jan}},
        {"limit", With([](ArchiveFilter& f) { f.Limit = 2; }), {mar, febA}},
        {"from a day",
         With([](ArchiveFilter& f) { f.From = QDate(2026, 2, 5); }),
         {mar, febA, febB}},
        {"to a day, whole day included",
         With([](ArchiveFilter& f) { f.To = QDate(2026, 2, 5); }),
         {febA, febB, jan}},
        {"one day",
         With([](ArchiveFilter& f) {
             // With both ends on the same day, the tests at 10:30 and 14:00 are found, so the
             // upper end reaches past midnight at the start of that day.
             f.From = QDate(2026, 2, 5);
             f.To = QDate(2026, 2, 5);
         }),
         {febA, febB}},
        {"type", With([](ArchiveFilter& f) { f.Tip = 1; }), {febA, jan}},
        {"program", With([](ArchiveFilter& f) { f.Test = 2; }), {mar, febA}},
        {"every verification of one meter",
         With([](ArchiveFilter& f) { f.Number = "2026-001"; }),
         {febA, jan}},
        {"number in any case", With([](ArchiveFilter& f) { f.Number = "b-7"; }), {febB}},
        {"percent and underscore taken literally",
         With([](ArchiveFilter& f) { f.Number = "%_"; }),
         {mar}},
        {"unfit", With([](ArchiveFilter& f) { f.Total = results::TotalCode::Unfit; }), {jan}},
        {"no verdict", With([](ArchiveFilter& f) { f.Total = results::TotalCode::None; }), {mar}},
        {"number and verdict on the same meter",
         With([](ArchiveFilter& f) {
             // January has this meter as unfit and another one as fit. Nothing is found because
             // number and verdict must hold for the same meter, not for two meters of one test.
             f.Number = "A-2026-002";
             f.Total = results::TotalCode::Fit;
         }),
         {}},
        {"type and program",
         With([](ArchiveFilter& f) {
             // March shares the type and January the program, but only febB has both.
             f.Tip = 2;
             f.Test = 1;
         }),
         {febB}},
    };
    for (const auto& c : cases) {
        // Puts the description of the case into the failure message.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Found(c.filter), c.expected);
    }
}

TEST_F(ArchiveSearchTest, AnEntryNamesItsTypeProgramMetersAndOverallVerdict) {
    QString error;
    const auto list = ArchiveSearch(db()).find({}, &error);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4);
    // The oldest test comes last in a list sorted newest first.
    const ArchiveEntry& jan = list->at(3);
    EXPECT_EQ(jan.PDate, QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
    EXPECT_EQ(jan.Numbers, QStringLiteral("A-2026-001, A-2026-002"));
    // One of the two meters is fit and the other unfit; a single unfit meter decides the verdict
    // of the whole test.
    EXPECT_EQ(jan.Total, results::TotalCode::Unfit);
    EXPECT_FALSE(jan.TipName.isEmpty());
    EXPECT_FALSE(jan.TestName.isEmpty());
    EXPECT_EQ(list->at(1).Total, results::TotalCode::Fit);  // all three meters fit
    EXPECT_EQ(list->at(0).Total, results::TotalCode::None); // no verdict
    EXPECT_EQ(ArchiveSearch::totalText(results::TotalCode::Unfit), QStringLiteral("Не годен"));

    const auto places = ArchiveSearch(db()).places(jan.PIndex, &error);
    ASSERT_TRUE(places);
    ASSERT_EQ(places->size(), 2);
    EXPECT_EQ(places->at(1).PNumber, QStringLiteral("A-2026-002"));
    // Results are looked up by the key of the place, not by that of the test. The second one is
    // point 2 with 0.1 * 2 = 0.2.
    const auto results = ArchiveSearch(db()).results(places->at(1).PIndex, &error);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2);
    EXPECT_DOUBLE_EQ(*results->at(1).PMeasure, 0.2);
}

TEST_F(ArchiveSearchTest, ATestWhoseTypeWasDeletedIsStillFound) {
    // A plain SQL delete leaves no copy of the type for the archive, so the name is empty and just
    // the key stored in the test remains.
    Exec("delete from TTip where PIndex = 1");
    QString error;
    const auto list =
        ArchiveSearch(db()).find(With([](ArchiveFilter& f) { f.Number = "A-2026-002"; }), &error);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_TRUE(list->at(0).TipName.isEmpty());
    EXPECT_EQ(list->at(0).PPointerTip, 1);
}

TEST_F(ArchiveSearchTest, DeletingTestsRemovesAllTheirRowsAndNothingElse) {
    ArchiveSearch search(db());
    QString error;
    // January and febA go, with 2 and 3 meters. The two tests left have one meter each, hence 2
    // places and 4 results.
    ASSERT_TRUE(search.remove({keys[0], keys[2]}, QStringLiteral("ошибка ввода"), &error))
        << error.toStdString();
    EXPECT_EQ(Found({}), (QVector<qint64>{keys[3], keys[1]}));
    EXPECT_EQ(Count("TPositionCH"), 2);
    EXPECT_EQ(Count("TResult"), 4);
}

TEST_F(ArchiveSearchTest, AFailedDeleteLeavesEveryRow) {
    // The trigger refuses the second key in the list only, so the test also shows that the
    // deletion of the first one is undone.
    Exec("create trigger refuse before delete on TMeasure when old.PIndex = " +
         QString::number(keys[2]) + " begin select raise(abort, 'kept by trigger'); end");
    QString error;
    EXPECT_FALSE(
        ArchiveSearch(db()).remove({keys[0], keys[2]}, QStringLiteral("ошибка ввода"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kept by trigger")));
    // The same counts as after SetUp: places and results of both tests are back as well, not just
    // the TMeasure rows.
    EXPECT_EQ(Count("TMeasure"), 4);
    EXPECT_EQ(Count("TPositionCH"), 7);
    EXPECT_EQ(Count("TResult"), 14);
}

TEST_F(ArchiveSearchTest, TheSearchIndexesKeepTheFileAcceptedByTheCheck) {
    QString error;
    ASSERT_TRUE(ArchiveSearch(db()).ensureIndexes(&error)) << error.toStdString();
    // Called a second time on purpose: indexes that already exist must not be an error, and the
    // count below stays at 3.
    ASSERT_TRUE(ArchiveSearch(db()).ensureIndexes(&error)) << error.toStdString();
    EXPECT_EQ(Scalar("select count(*) from sqlite_master where type = 'index' and name like 'IX%'")
                  .toInt(),
              3);
    // The file is checked with the connection closed and opened again afterwards, because the
    // query plan below needs db().
    data::DbConnection::Close(connection);
    EXPECT_EQ(data::DbFile::Check(file), QStringList());
    ASSERT_TRUE(data::DbConnection::Open(file, connection, &error));
    QSqlQuery plan(db());
    ASSERT_TRUE(plan.exec("explain query plan select * from TPositionCH where PSecIndex = 1"));
    QString steps;
    // SQLite gives the readable description of a plan step in column 3, and it names the index
    // that is used. This proves that the index serves the lookup and does not merely exist.
    while (plan.next())
        steps += plan.value(3).toString();
    EXPECT_TRUE(steps.contains("IXTPositionCHPSecIndex")) << steps.toStdString();
}

TEST_F(ArchiveSearchTest, TheCsvHasOneLinePerErrorPointOfEachMeterOfTheShownTests) {
    ArchiveSearch search(db());
    QString error;
    // The number matches one meter in each of two tests, yet the export covers the other meters of
    // those tests too.
    const auto shown = search.find(With([](ArchiveFilter& f) { f.Number = "2026-001"; }), &error);
    ASSERT_TRUE(shown);
    QByteArray csv;
    ASSERT_TRUE(ArchiveCsv::Build(search, *shown, csv, &error)) << error.toStdString();
    // The file starts with the UTF-8 byte order mark. It takes three bytes, which are skipped
    // before the text is split into lines.
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines =
        QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The header; the February test's three meters and the January test's two, two points each.
    ASSERT_EQ(lines.size(), 1 + (3 + 2) * 2);
    EXPECT_EQ(lines[0], ArchiveCsv::Header().join(';'));
    // The lines follow the order of the search, so the first one after the header belongs to the
    // newer test and the last one to the second January meter.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("05.02.2026 14:00;"))) << lines[1].toStdString();
    EXPECT_TRUE(lines.last().contains(QStringLiteral(";A-2026-002;")))
        << lines.last().toStdString();
    // The 0.2 is the measure of this meter's second point.
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(";2;0;0;1;0.2;;0;0")))
        << lines.last().toStdString();
}

// A plain value stays as it is; a semicolon, a quote or a line break puts the field in quotes.
// Quotes inside are doubled, so 5" x is written as "5"" x", while a line break is kept as it
// stands.
TEST(ArchiveCsv, FieldsWithASeparatorQuoteOrLineBreakAreQuoted) {
    EXPECT_EQ(ArchiveCsv::Field("A-1"), "A-1");
    EXPECT_EQ(ArchiveCsv::Field("a;b"), "\"a;b\"");
    EXPECT_EQ(ArchiveCsv::Field("5\" x"), "\"5\"\" x\"");
    EXPECT_EQ(ArchiveCsv::Field("a\nb"), "\"a\nb\"");
}
