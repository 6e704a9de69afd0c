/*
 * Checks that ProgramStore keeps a program and its points together through save, load, copy and
 * remove. A save with PIndex 0 adds a program, and one with the key of a loaded program replaces
 * it and its points; both return the key, or 0 with an error text when nothing was stored. The
 * tests recognise points by their currents, so an order such as 100, 50, 10 shows at once which
 * points were kept, moved or lost. The last test reads a saved program through the data module
 * instead of the store.
 */
#include "catalogfixture.h"
#include "core/catalog/programstore.h"
#include "core/data/tdm.h"
#include "scriptedoperator.h"

using namespace provixm;
using namespace provixm::catalog;
using data::PointKind;
using provixm::catalog::test::CatalogTest;

namespace {

TestProgram ThreePoints() {
    TestProgram t;
    t.PNameTable = QStringLiteral("Новая");
    t.PDescription = QStringLiteral("Три точки");
    // The points differ only in their current, which serves as their label in the comparisons.
    for (double current : {100.0, 50.0, 10.0}) {
        data::TestPoint p = TestProgram::DefaultPoint();
        p.PPersentI = current;
        t.Points.append(p);
    }
    return t;
}

QVector<double> Currents(const TestProgram& t) {
    QVector<double> c;
    for (const auto& p : t.Points)
        c << p.PPersentI;
    return c;
}

} // namespace

TEST_F(CatalogTest, AProgramIsStoredWithItsPointsNumberedInOrderAndEditedInPlace) {
    ProgramStore store(db());
    QString error;
    TestProgram t = ThreePoints();
    const int key = store.save(t, &error);
    // The key is needed by the calls that follow, so a failed save ends the test here.
    ASSERT_GT(key, 0) << error.toStdString();
    std::optional<TestProgram> back = store.load(key, &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PNameTable, QStringLiteral("Новая"));
    EXPECT_EQ(back->PDescription, QStringLiteral("Три точки"));
    EXPECT_EQ(Currents(*back), (QVector<double>{100, 50, 10}));
    for (int i = 0; i < back->Points.size(); ++i)
        EXPECT_EQ(back->Points[i].PNumPoint1, i + 1);

    // Move the last point to the front, delete the middle one and add a counting device point.
    back->Points.move(2, 0);
    back->Points.remove(1);
    data::TestPoint counter = TestProgram::DefaultPoint();
    counter.PMode = PointKind::CountingDevice;
    counter.PEnergy = 0.02;
    counter.PTarif = QStringLiteral("Т2");
    back->Points.append(counter);
    // The loaded program carries its PIndex, so this save must return the same key and not create
    // a second program.
    ASSERT_EQ(store.save(*back, &error), key) << error.toStdString();
    const std::optional<TestProgram> again = store.load(key, &error);
    ASSERT_TRUE(again);
    // Moving the last of 100, 50, 10 to the front gives 10, 100, 50; removing index 1 leaves 10,
    // 50; the appended default point brings its own current of 100.
    EXPECT_EQ(Currents(*again), (QVector<double>{10, 50, 100}));
    EXPECT_EQ(again->Points[2].PNumPoint1, 3);
    EXPECT_EQ(again->Points[2].PMode, PointKind::CountingDevice);
    EXPECT_DOUBLE_EQ(again->Points[2].PEnergy, 0.02);
    EXPECT_EQ(again->Points[2].PTarif, QStringLiteral("Т2"));
    // Counting in the table itself shows that no rows of the earlier version were left behind
    // under this key.
    EXPECT_EQ(Scalar("select count(*) from TTestPoint where PSecIndex = ?", {key}).toInt(), 3);
}

TEST_F(CatalogTest, AProgramThatBreaksARuleIsNotStoredAndItsOldPointsStay) {
    ProgramStore store(db());
    QString error;
    const int key = store.save(ThreePoints(), &error);
    ASSERT_GT(key, 0);
    TestProgram t = *store.load(key, &error);
    // Two separate rules are broken, because the message has to report both and not stop at the
    // first. Index 1 is the point that the message calls 2.
    t.Points[1].PFrequency = 70;
    t.Points[2].PMode = PointKind::Sensitivity;
    EXPECT_EQ(store.save(t, &error, 2), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("Точка 2: PFrequency"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("дополнительных тестов"))) << error.toStdString();
    // The refused save must not have deleted or replaced any of the stored points.
    EXPECT_EQ(Currents(*store.load(key, &error)), (QVector<double>{100, 50, 10}));
}

TEST_F(CatalogTest, AFailedPointWriteLeavesTheProgramAsItWas) {
    ProgramStore store(db());
    QString error;
    const int key = store.save(ThreePoints(), &error);
    ASSERT_GT(key, 0);
    // A trigger makes the engine refuse the third point of the next write.
    Exec("create trigger refuse before insert on TTestPoint when new.PNumPoint1 = 3 "
         "begin select raise(abort, 'refused by trigger'); end");
    TestProgram t = *store.load(key, &error);
    // Both the name and the first point are changed, so a write that stopped halfway would be
    // visible in either table. The trigger lets points 1 and 2 through and aborts on point 3,
    // which means that everything before it has to be rolled back.
    t.PNameTable = QStringLiteral("Переименованная");
    t.Points[0].PPersentI = 77;
    EXPECT_EQ(store.save(t, &error), 0);
    // The text of the database engine reaches the caller inside the error.
    EXPECT_TRUE(error.contains(QStringLiteral("refused by trigger"))) << error.toStdString();
    const TestProgram kept = *store.load(key, &error);
    EXPECT_EQ(kept.PNameTable, QStringLiteral("Новая"));
    EXPECT_EQ(Currents(kept), (QVector<double>{100, 50, 10}));
}

TEST_F(CatalogTest, CopyAndRemoveOfAProgram) {
    ProgramStore store(db());
    QString error;
    const int key = store.save(ThreePoints(), &error);
    const int copy = store.copy(key, QStringLiteral("Копия"), &error);
    ASSERT_GT(copy, 0) << error.toStdString();
    EXPECT_NE(copy, key);
    EXPECT_EQ(Currents(*store.load(copy, &error)), (QVector<double>{100, 50, 10}));
    // One archive row refers to the original through PPointerTest; nothing refers to the copy.
    Exec("insert into TMeasure (PDate, PPointerTip, PPointerTest) values ('2026-01-02T10:00:00', "
         "1, ?)",
         {key});
    EXPECT_EQ(store.archiveReferences(key, &error), 1);
    EXPECT_EQ(store.archiveReferences(copy, &error), 0);
    // A reference from the archive does not block the removal. It is the caller who can ask
    // archiveReferences first.
    ASSERT_TRUE(store.remove(key, &error));
    EXPECT_FALSE(store.load(key, &error));
    // The points must go together with the program, while the archive row and the copy with its
    // own points stay.
    EXPECT_EQ(Scalar("select count(*) from TTestPoint where PSecIndex = ?", {key}).toInt(), 0);
    EXPECT_EQ(Count("TMeasure"), 1);
    EXPECT_TRUE(store.load(copy, &error));
}

// Names are compared after trimming and without case: a second "Короткая" in any spelling is
// refused, while a program keeps its own name when saved again.
TEST_F(CatalogTest, AProgramNameTakenByAnotherProgramIsRefused) {
    ProgramStore store(db());
    QString error;
    TestProgram t = ThreePoints();
    // Taken before the attempts, since the sample file already holds programs, among them
    // "Короткая".
    const int count = Count("TTest");
    for (const char* name : {"Короткая", " Короткая", "короткая ", "КОРОТКАЯ"}) {
        SCOPED_TRACE(name);
        t.PNameTable = QString::fromUtf8(name);
        EXPECT_EQ(store.save(t, &error), 0);
        // The message quotes the name as it is stored, whichever spelling was tried.
        EXPECT_EQ(error,
                  QStringLiteral("Программа с названием \"Короткая\" уже есть. Названия "
                                 "программ не должны повторяться (без учета регистра букв)."));
    }
    EXPECT_EQ(Count("TTest"), count);
    t.PNameTable = QStringLiteral("Короткая 2");
    const int key = store.save(t, &error);
    ASSERT_GT(key, 0) << error.toStdString();
    // save leaves its argument unchanged, so the key is set by hand. With it the program is
    // recognised as the owner of the name and does not clash with itself.
    t.PIndex = key;
    t.PNameTable = QStringLiteral("КОРОТКАЯ 2 ");
    EXPECT_EQ(store.save(t, &error), key) << error.toStdString();
    // The spaces at the end are trimmed before storing, but the new upper case is kept.
    EXPECT_EQ(store.load(key, &error)->PNameTable, QStringLiteral("КОРОТКАЯ 2"));
}

// The name offered for an imported or copied program: the wanted one when free, else the first
// free numbered one, cut to fit the 20 characters of the column.
TEST_F(CatalogTest, AFreeNameIsNumberedAndFitsTheColumn) {
    ProgramStore store(db());
    QString error;
    TestProgram t = ThreePoints();
    for (const char* name : {"Поверка (2)", "Двадцать символов ровно", "Новая копия"}) {
        // The long name has 23 characters and is cut to 20 here, as the save needs a name that
        // fits the column.
        t.PNameTable = QString::fromUtf8(name).left(20);
        ASSERT_GT(store.save(t, &error), 0) << error.toStdString();
    }
    // "ПОВЕРКА" gets (3) because both "Поверка" and "Поверка (2)" are taken, in any case of
    // letters. For the long name the suffix " (2)" needs 4 characters, so 16 of the name remain
    // and the result is exactly 20 long. A free name is offered unchanged.
    const struct {
        const char* wanted;
        const char* offered;
    } cases[] = {
        {"Свободное", "Свободное"},         {" Регулировка ", "Регулировка (2)"},
        {"ПОВЕРКА", "ПОВЕРКА (3)"},         {"Двадцать символов ровно", "Двадцать символо (2)"},
        {"Новая копия", "Новая копия (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        const QString offered = store.freeName(QString::fromUtf8(c.wanted), &error);
        EXPECT_EQ(offered, QString::fromUtf8(c.offered));
        EXPECT_LE(offered.size(), 20);
    }
}

TEST_F(CatalogTest, TheDataModuleLoadsASavedProgramAfterARefresh) {
    testsupport::ScriptedOperator ui;
    data::TDM dm(ui);
    // The data module opens the file before the program is saved, so what it read at the start
    // cannot contain the new program.
    ASSERT_TRUE(dm.DataModuleCreate(file));
    ProgramStore store(db());
    QString error;
    TestProgram t = ThreePoints();
    t.PNameTable = QStringLiteral("Из редактора");
    const int key = store.save(t, &error);
    ASSERT_GT(key, 0) << error.toStdString();
    // Reads the tables again; after it the new key can be located.
    ASSERT_TRUE(dm.Refresh(false).done);
    // locate makes the program the current row, and LoadTestPoints then fills the buffer with the
    // points of that row.
    ASSERT_TRUE(dm.ADOTest1().locate(QStringLiteral("PIndex"), key));
    ASSERT_TRUE(dm.LoadTestPoints(false, true));
    ASSERT_EQ(dm.ADOTestBuf().count(), 3);
    EXPECT_DOUBLE_EQ(dm.ADOTestBuf().rows()[1].PPersentI, 50);
}
