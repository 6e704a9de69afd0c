// The main window's creation and closing and the configuration panel's handlers, on a sample
// database file and settings in a temporary folder; no stand is needed.
#include "samplefilestest.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace provixm::execution::testing {
namespace {

// Adds short access to the window state and its life cycle; the settings, the database file and
// the recorded operator messages come from the base fixture.
class MainWindowLifecycleTest : public SampleFilesTest {
protected:
    // The database must be open before FormCreate, which looks up the saved keys in it. A second
    // call within a test acts as a restart on the same files. The ASSERT leaves only this helper,
    // so the test itself goes on after a failed opening.
    void Make() {
        MakeController();
        ASSERT_TRUE(c->OpenDatabase(Db()));
        c->MainWindowLife().FormCreate();
    }
    execution::MainWindowState& M() { return c->MainWindow(); }
    execution::MainWindowLifecycle& Life() { return c->MainWindowLife(); }
};

TEST_F(MainWindowLifecycleTest, FreshProfileStartsWithNothingChosen) {
    Make();
    EXPECT_EQ(M().DBTipF.Text(), "");
    EXPECT_EQ(M().DBLTest.Text(), "");
    EXPECT_EQ(c->Window().CBUseCh(), (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(M().EHTipCH.Checked());
    EXPECT_FALSE(M().EHCountSec.Enabled());
    EXPECT_EQ(M().CountSec, 1);
    // Places ticked, but still no meter type.
    c->Window().SetCBUseCh({true, false, false});
    EXPECT_FALSE(c->Modes().AAutoMistakeExecute());
    EXPECT_EQ(op.messages, QStringList{"Необходимо выбрать тип счетчика!"});
    EXPECT_EQ(c->Session().WorkingMode(), session::WorkingMode::None);
}

TEST_F(MainWindowLifecycleTest, StoredChoicesAreFoundAgain) {
    Make(); // to learn the keys of the sample rows
    // The settings keep row keys and not names, so the keys are read from the sample tables; -1
    // stands for a row that was not found.
    const qint64 converter =
        c->Data().ADOTipStend1().locate("PTip", "Дельта-П") ? *c->Data().ADOTipStend1().key() : -1;
    const qint64 program =
        c->Data().ADOTest1().locate("PNameTable", "Короткая") ? *c->Data().ADOTest1().key() : -1;
    // These values must be in place before the second Make, because FormCreate is what reads them.
    Store("confStend/tipf", converter);
    Store("confStend/test", program);
    Store("confStend/ch2", 1);
    Store("confStend/TipCH", 1);
    Store("confStend/CountSec", 7);
    Make();
    EXPECT_EQ(M().DBTipF.Text(), "Дельта-П");
    EXPECT_EQ(M().DBLTest.Text(), "Короткая");
    // A converter: the places are hidden, the converter page shown, the saved places still count.
    EXPECT_FALSE(M().CBUseChVisible);
    EXPECT_EQ(M().NotebookPage, 1);
    // Only the second place was saved; the two without a stored value come back unticked.
    EXPECT_EQ(c->Window().CBUseCh(), (std::array<bool, 3>{false, true, false}));
    EXPECT_TRUE(M().EHTipCH.Checked());
    EXPECT_TRUE(M().EHCountSec.Enabled());
    EXPECT_EQ(c->Session().delaySeconds(), 7);
    EXPECT_TRUE(c->Modes().AAutoRegulExecute());
}

TEST_F(MainWindowLifecycleTest, PickingWritesAtOnceAndClosingWritesTheRest) {
    Make();
    ASSERT_TRUE(c->SelectTip(QStringLiteral("Альфа-1")));
    // Selecting a row moves the dataset, and the close-up handler then shows the text and writes
    // the key, so the two calls belong together in this order.
    Life().DBTipFCloseUp();
    ASSERT_TRUE(c->SelectTest(QStringLiteral("Поверка")));
    Life().DBLTestCloseUp();
    EXPECT_EQ(M().DBTipF.Text(), "Альфа-1");
    EXPECT_EQ(M().DBLTest.Text(), "Поверка");
    EXPECT_EQ(Raw("confStend/tipf"), QString::number(*c->Data().ADOTipStend1().key()));
    EXPECT_EQ(Raw("confStend/test"), QString::number(*c->Data().ADOTest1().key()));
    EXPECT_EQ(Raw("confStend/ch1"), ""); // not before the window closes

    Life().EHTipCHClick(true);
    EXPECT_TRUE(M().EHCountSec.Enabled());
    // The state is changed directly, without the editor's handler, so FormClose has to take the
    // seconds and the places from the window state.
    M().CountSec = 12;
    c->Window().SetCBUseCh({true, false, true});
    // A cleared warm-up voltage is stored as 0 when the window closes.
    data::Dataset& hand = c->Data().ADOHand();
    // The edit is left unposted on purpose: closing must both replace the null and post the row.
    hand.setValue(QStringLiteral("PPerUProgon"), QVariant());
    Life().FormClose();
    EXPECT_EQ(Raw("confStend/ch1"), "1");
    EXPECT_EQ(Raw("confStend/ch2"), "0");
    EXPECT_EQ(Raw("confStend/ch3"), "1");
    EXPECT_EQ(Raw("confStend/TipCH"), "1");
    EXPECT_EQ(Raw("confStend/CountSec"), "12");
    QSqlQuery q(c->Data().database());
    // A query stands before its first row after exec, so next() is needed before any value can be
    // read.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT PPerUProgon FROM THand")) && q.next());
    // A null would also convert to 0.0 below, so this line is the one that shows a zero was
    // stored.
    EXPECT_FALSE(q.value(0).isNull());
    EXPECT_EQ(q.value(0).toDouble(), 0.0);
}

TEST_F(MainWindowLifecycleTest, WarmupFieldsFollowTheSwitch) {
    Make();
    // The sequence covers switching on, off and on again, so a handler that worked in one
    // direction only would fail.
    for (const bool on : {true, false, true}) {
        Life().CBProgonChanged(on);
        EXPECT_EQ(M().DBTimeSProg.Enabled(), on);
        EXPECT_EQ(M().DBperUProg.Enabled(), on);
        EXPECT_EQ(M().DBPerIProg.Enabled(), on);
        // The loaded hand record must follow the switch at once, with no separate post.
        EXPECT_EQ(c->Data().hand()->PProgon, on);
    }
}

TEST_F(MainWindowLifecycleTest, RefreshOnlyWithoutAModeAndEmptiesAVanishedProgram) {
    Make();
    ASSERT_TRUE(c->SelectTip(QStringLiteral("Бета-3")));
    Life().DBTipFCloseUp();
    ASSERT_TRUE(c->SelectTest(QStringLiteral("Регулировка")));
    Life().DBLTestCloseUp();
    {
        QSqlQuery q(c->Data().database());
        ASSERT_TRUE(q.exec(QStringLiteral("DELETE FROM TTest WHERE PNameTable = 'Регулировка'")));
    }
    // The mode is set by hand without starting a test, just to make the first refresh see a
    // running mode.
    c->Session().setWorkingMode(session::WorkingMode::AutoVerification);
    Life().ARefrExecute();
    EXPECT_EQ(M().DBLTest.Text(), "Регулировка"); // a working mode runs: nothing happens
    c->Session().setWorkingMode(session::WorkingMode::None);
    Life().ARefrExecute();
    EXPECT_EQ(M().DBLTest.Text(), "");
    // The refresh empties only the choice whose row is gone; the type still exists and keeps its
    // text.
    EXPECT_EQ(M().DBTipF.Text(), "Бета-3");
}

TEST_F(MainWindowLifecycleTest, DelaySecondsFollowTheEditorAndAreKeptAtClose) {
    Make();
    Life().EHTipCHClick(true);
    // One change reaches both the window state and the session's delay, and closing then saves the
    // same 9.
    Life().EHCountSecChange(9);
    EXPECT_EQ(M().CountSec, 9);
    EXPECT_EQ(c->Session().delaySeconds(), 9);
    Life().FormClose();
    EXPECT_EQ(Raw("confStend/CountSec"), "9");
}

TEST_F(MainWindowLifecycleTest, LeavingAWarmupFieldStoresEmptyFieldsAsZero) {
    Make();
    data::Dataset& hand = c->Data().ADOHand();
    // Two fields are emptied in one edit, so a single exit must fill both, including the one that
    // was not left.
    hand.setValue(QStringLiteral("PPerIProgon"), QVariant());
    hand.setValue(QStringLiteral("PTimeSProgon"), QVariant());
    Life().DBTimeMProgExit();
    // The row has been posted by now; the query below reads the database and would not see a
    // pending edit.
    EXPECT_FALSE(hand.isEditing());
    QSqlQuery q(c->Data().database());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT PPerIProgon, PTimeSProgon FROM THand")) && q.next());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(q.value(i).isNull()) << i;
        EXPECT_EQ(q.value(i).toDouble(), 0.0) << i;
    }
}

TEST_F(MainWindowLifecycleTest, DatabaseEditorStartedWhenPresentElseNamed) {
    Make();
    const QString folder = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = execution::MainWindowLifecycle::DatabaseEditorPath(folder);
    // The folder exists but holds no editor yet, so the call returns false and names the full path
    // in its message.
    EXPECT_FALSE(Life().ABaseExecute(folder));
    EXPECT_EQ(op.errors, QStringList{QStringLiteral("Ошибка: Не найден файл ") + path});

    // A stand-in editor that leaves a mark where it was started.
    const QString mark = dir.filePath(QStringLiteral("started"));
    QFile editor(path);
    ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    editor.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(mark).toUtf8());
    // The file must be closed before it is started: that flushes the script, and Linux refuses to
    // execute a file still open for writing.
    editor.close();
    // A newly created file has no execute permission, and without it the start would fail although
    // the file is found.
    editor.setPermissions(editor.permissions() | QFile::ExeOwner);
    EXPECT_TRUE(Life().ABaseExecute(folder));
    // The editor runs as its own process and may leave its mark after the call has returned, so
    // the test polls for up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(mark); }, 10000));
    // The one error is from the first call; the successful start adds none.
    EXPECT_EQ(op.errors.size(), 1);
}

} // namespace
} // namespace provixm::execution::testing
