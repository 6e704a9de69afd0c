/*
 * These tests check that an archived test keeps its type and program after both are deleted from
 * the live catalog. The fixture stores one type and one program and inserts a TMeasure row
 * pointing at both, and the tests then delete through TipStore and ProgramStore. What survives is
 * read back through ArchiveCopies, directly by key, and through ArchiveSearch, which builds the
 * names in the archive list. The cases cover a normal deletion, a live row next to an older copy,
 * deletions that no archived test is concerned with, and a copy that the database refuses.
 */
#include "catalogfixture.h"

#include "core/catalog/archivecopies.h"
#include "core/catalog/archivesearch.h"
#include "core/catalog/programstore.h"
#include "core/catalog/tipstore.h"
#include "core/data/dbfile.h"

using namespace provixm;
using namespace provixm::catalog;
using provixm::catalog::test::CatalogTest;

namespace {

// Types built here differ in PTip alone. PIdentificator is fixed, so the archive list shows the
// name followed by "3x230/5-60", which the tests expect literally.
data::TipRecord Meter(const QString& name) {
    data::TipRecord t;
    t.PTip = name;
    t.PIdentificator = QStringLiteral("3x230/5-60");
    t.PMaker = QStringLiteral("Завод");
    t.PClassT = 1;
    t.PUnom = 100;
    t.PInom = 5;
    t.PImax = 60;
    t.PReductRate = 1000;
    t.PIdentReductRate = 1;
    t.PPhase = 3;
    t.PEnergy = 1;
    t.PInstrument = 1;
    return t;
}

// Both points start from DefaultPoint and differ in PPersentI, 100 and then 10, so a copy that
// swaps or merges the points shows up in a comparison.
TestProgram TwoPoints(const QString& name) {
    TestProgram t;
    t.PNameTable = name;
    t.PDescription = QStringLiteral("Две точки");
    for (double i : {100.0, 10.0}) {
        data::TestPoint p = TestProgram::DefaultPoint();
        p.PPersentI = i;
        t.Points.append(p);
    }
    return t;
}

// A type and a program stored, and one archived test naming both.
class ArchiveCopiesTest : public CatalogTest {
protected:
    // The base class goes first because db() is used right after it. A failed ASSERT in SetUp
    // makes GoogleTest skip the test body, so the tests can count on tip and test being real keys.
    void SetUp() override {
        CatalogTest::SetUp();
        QString error;
        tip = TipStore(db()).save(Meter(QStringLiteral("СЭТ-4")), &error);
        ASSERT_GT(tip, 0) << error.toStdString();
        test = ProgramStore(db()).save(TwoPoints(QStringLiteral("Архивная")), &error);
        ASSERT_GT(test, 0) << error.toStdString();
        // The archived test is a bare TMeasure row with no meter places added, and the search has
        // to list it all the same.
        measure = Exec("insert into TMeasure (PDate, PPointerTip, PPointerTest) values "
                       "('2026-02-03T10:00:00', ?, ?)",
                       {tip, test});
    }

    // Runs the search and picks out the fixture's test, or gives nullopt when the filter did not
    // match it. A failed search is reported with EXPECT and then treated as an empty list, since
    // ASSERT cannot be used in a function that returns a value.
    std::optional<ArchiveEntry> Entry(const ArchiveFilter& f) const {
        QString error;
        const auto list = ArchiveSearch(db()).find(f, &error);
        EXPECT_TRUE(list) << error.toStdString();
        for (const ArchiveEntry& e : list.value_or(QVector<ArchiveEntry>{}))
            if (e.PIndex == measure)
                return e;
        return std::nullopt;
    }

    // Keys of the stored type, program and archived test. They stay valid as search keys after the
    // live rows are deleted.
    int tip = 0;
    int test = 0;
    qint64 measure = 0;
};

} // namespace

TEST_F(ArchiveCopiesTest, DeletedTypeAndProgramAreStillReadSearchedAndListed) {
    QString error;
    // Read through the stores before the deletion, because afterwards these lookups return nothing
    // and there would be no original to compare the copies with.
    const data::TipRecord liveTip = *TipStore(db()).find(tip, &error);
    const TestProgram liveProgram = *ProgramStore(db()).load(test, &error);
    ASSERT_TRUE(TipStore(db()).remove(tip, &error)) << error.toStdString();
    ASSERT_TRUE(ProgramStore(db()).remove(test, &error)) << error.toStdString();
    // With the live rows shown to be gone, what ArchiveCopies returns below cannot come from them.
    EXPECT_FALSE(TipStore(db()).find(tip, &error));
    EXPECT_FALSE(ProgramStore(db()).load(test, &error));

    const ArchiveCopies copies(db());
    const auto keptTip = copies.tip(tip, &error);
    ASSERT_TRUE(keptTip);
    EXPECT_EQ(keptTip->PIndex, tip);
    EXPECT_EQ(keptTip->PTip, liveTip.PTip);
    EXPECT_EQ(keptTip->PIdentificator, liveTip.PIdentificator);
    EXPECT_EQ(keptTip->PUnom, liveTip.PUnom);
    EXPECT_EQ(keptTip->PImax, liveTip.PImax);
    EXPECT_EQ(keptTip->PReductRate, liveTip.PReductRate);
    const auto keptProgram = copies.program(test, &error);
    ASSERT_TRUE(keptProgram);
    EXPECT_EQ(keptProgram->PNameTable, liveProgram.PNameTable);
    // The sizes must match before the loop indexes both lists with the same i.
    ASSERT_EQ(keptProgram->Points.size(), liveProgram.Points.size());
    for (int i = 0; i < liveProgram.Points.size(); ++i) {
        EXPECT_EQ(keptProgram->Points[i].PNumPoint1, liveProgram.Points[i].PNumPoint1);
        EXPECT_EQ(keptProgram->Points[i].PPersentI, liveProgram.Points[i].PPersentI);
    }

    // Searching by the deleted type or program finds the test under the kept names.
    for (const ArchiveFilter& f : {ArchiveFilter{}, ArchiveFilter{{}, {}, tip, {}, {}, {}, 0},
                                   ArchiveFilter{{}, {}, {}, test, {}, {}, 0}}) {
        // The three filters are an empty one, one with the type's key in third position and one
        // with the program's key in fourth. Each has to give the same entry, marked as named from
        // copies.
        const auto e = Entry(f);
        ASSERT_TRUE(e);
        // The name is PTip, a space and PIdentificator: "СЭТ-4" and "3x230/5-60".
        EXPECT_EQ(e->TipName, QStringLiteral("СЭТ-4 3x230/5-60"));
        EXPECT_TRUE(e->TipKept);
        EXPECT_EQ(e->TestName, QStringLiteral("Архивная"));
        EXPECT_TRUE(e->TestKept);
    }
    const auto tips = copies.deletedTips(&error);
    ASSERT_TRUE(tips);
    ASSERT_EQ(tips->size(), 1);
    EXPECT_EQ(tips->front().PIndex, tip);
    const auto programs = copies.deletedPrograms(&error);
    ASSERT_TRUE(programs);
    ASSERT_EQ(programs->size(), 1);
    EXPECT_EQ(programs->front().PIndex, test);

    // The database tool still accepts the file.
    EXPECT_EQ(data::DbFile::Check(file), QStringList());
}

TEST_F(ArchiveCopiesTest, LiveRowsAreReadBeforeCopiesAndKeptCopiesStay) {
    QString error;
    // The insert below needs TArchiveTip to exist, and a file in which nothing was copied yet does
    // not have it.
    ASSERT_TRUE(ArchiveCopies(db()).ensure(&error)) << error.toStdString();
    // A copy already kept under the key stays; the live row is what the archive reads.
    Exec("insert into TArchiveTip (PIndex, PTip, PIdentificator) values (?, 'Старый', 'X')", {tip});
    EXPECT_EQ(ArchiveCopies(db()).tip(tip, &error)->PTip, QStringLiteral("СЭТ-4"));
    // The copy "Старый" exists, but the live row wins: the entry is not marked as kept, and the
    // type is not counted among the deleted ones.
    EXPECT_FALSE(Entry({})->TipKept);
    EXPECT_TRUE(ArchiveCopies(db()).deletedTips(&error)->isEmpty());

    // Removing the type does not overwrite a copy already held under its key. The archive
    // therefore switches from "СЭТ-4" to "Старый", and the listed name becomes "Старый X" from the
    // copy's own PIdentificator.
    ASSERT_TRUE(TipStore(db()).remove(tip, &error)) << error.toStdString();
    EXPECT_EQ(ArchiveCopies(db()).tip(tip, &error)->PTip, QStringLiteral("Старый"));
    EXPECT_EQ(Entry({})->TipName, QStringLiteral("Старый X"));
}

TEST_F(ArchiveCopiesTest, TypesAndProgramsNoTestNamesLeaveNoCopy) {
    QString error;
    // Saved like the fixture's type and program, but no TMeasure row points at these two.
    const int other = TipStore(db()).save(Meter(QStringLiteral("Другой")), &error);
    const int unused = ProgramStore(db()).save(TwoPoints(QStringLiteral("Пустая")), &error);
    ASSERT_TRUE(TipStore(db()).remove(other, &error)) << error.toStdString();
    ASSERT_TRUE(ProgramStore(db()).remove(unused, &error)) << error.toStdString();
    const ArchiveCopies copies(db());
    // The deletions did not even create the tables for copies, so a file whose archive needs no
    // copies keeps its structure.
    EXPECT_FALSE(copies.holds(QStringLiteral("TArchiveTip")));
    EXPECT_FALSE(copies.holds(QStringLiteral("TArchiveTest")));
    EXPECT_FALSE(copies.tip(other, &error));
    EXPECT_FALSE(copies.program(unused, &error));
    // A missing copy is an empty result with no error text, which lets a caller tell it from a
    // failed query.
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    // Without copies in the file the test is listed as before.
    EXPECT_EQ(Entry({})->TipName, QStringLiteral("СЭТ-4 3x230/5-60"));
}

TEST_F(ArchiveCopiesTest, AFailingCopyLeavesTheTypeAndTheProgramInPlace) {
    QString error;
    ASSERT_TRUE(ArchiveCopies(db()).ensure(&error)) << error.toStdString();
    // The triggers make each insert of a copy fail. For the program it is the points table that
    // refuses, not the table of program headers. Both %1 marks are replaced, giving for example
    // RefuseTArchiveTip on TArchiveTip.
    for (const char* table : {"TArchiveTip", "TArchiveTestPoint"})
        Exec(QStringLiteral("create trigger Refuse%1 before insert on %1 "
                            "begin select raise(abort, 'disk full'); end")
                 .arg(QLatin1String(table)));

    // Cleared so that the text checked below can come only from this removal.
    error.clear();
    EXPECT_FALSE(TipStore(db()).remove(tip, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("disk full"))) << error.toStdString();
    EXPECT_TRUE(TipStore(db()).find(tip, &error));

    error.clear();
    EXPECT_FALSE(ProgramStore(db()).remove(test, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("disk full"))) << error.toStdString();
    const auto program = ProgramStore(db()).load(test, &error);
    ASSERT_TRUE(program);
    // The removal is all or nothing: both live points remain, and TArchiveTest holds no header
    // whose points could not be copied.
    EXPECT_EQ(program->Points.size(), 2);
    EXPECT_EQ(Count("TArchiveTest"), 0);
}
