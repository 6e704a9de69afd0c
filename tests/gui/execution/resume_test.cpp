// The desktop program killed (SIGKILL, as a crash or a power cut ends it) in the middle of a
// point of an automatic verification, and started again on the same files and stand: the stand
// is reset first, the unfinished test is offered, taken back into the test window with its
// finished points, continued by the operator's start at the point cut off, finished and
// archived with the means of an uninterrupted test and a note of the interruption.
#include "gui/execution/tftest.h"
#include "gui/widgets/colourcellgrid.h"
#include "guifixture.h"
#include "programprocess.h"
#include "screenshot.h"
#include "simulatorprocess.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <cstdio>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;

namespace {

constexpr double kScale = 0.05;
const char* kPortVariable = "PROVIXM_KILLED_RUN_PORT";

// One value of the database file, read beside the program that writes it.
QVariant Scalar(const QString& db, const QString& sql) {
    QVariant v;
    {
        QSqlDatabase side = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "resume-side");
        side.setDatabaseName(db);
        side.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (side.open()) {
            QSqlQuery q(side);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("resume-side"));
    return v;
}

bool SourceOn(const testsupport::SimulatorProcess& sim) {
    return sim.state()[QStringLiteral("voltage")].toDouble() > 0;
}

const QString kOffer = QStringLiteral("Найден незавершенный тест: Бета-3, Короткая, места 1, 2, 3, "
                                      "выполнено точек 1 из 3, начат ");

bool Offered(const GuiFixture& f) {
    for (const QString& text : f.boxes.Texts())
        if (text.startsWith(kOffer) && text.endsWith(QStringLiteral(". Продолжить?")))
            return true;
    return false;
}

TFTest* TestWindow(GuiFixture& f) {
    return f.Main()->findChild<TFTest*>();
}

void ClickInTestWindow(GuiFixture& f, const char* name) {
    auto* button = TestWindow(f)->findChild<QToolButton*>(QLatin1String(name));
    QVERIFY2(button && button->isEnabled(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The operator picks "Бета-3", "Короткая" and the three places, then automatic verification.
bool OpenAutoVerification(GuiFixture& f) {
    if (!f.Pick("DBTipF", QStringLiteral("Бета-3")) ||
        !f.Pick("DBLTest", QStringLiteral("Короткая")))
        return false;
    auto* places = f.Find<QListWidget>("CBUseCh");
    for (int i = 0; i < 3; ++i)
        places->item(i)->setCheckState(Qt::Checked);
    f.Find<QToolButton>("SpeedButton3")->click();
    return QTest::qWaitForWindowExposed(TestWindow(f));
}

// The program on its files and the stand's pty, shown and connected, its waits at kScale.
bool StartProgram(GuiFixture& f, const QString& port) {
    f.Store(QStringLiteral("confStend/ComNo"), port);
    if (!f.Start(false))
        return false;
    f.C().Session().Time.factor = kScale;
    f.app->Show();
    return f.WaitShown() && f.connected;
}

} // namespace

class ResumeTest : public QObject {
    Q_OBJECT
private slots:
    void killedProgramContinuesItsTest();
    void declinedTestIsArchivedOrDiscarded_data();
    void declinedTestIsArchivedOrDiscarded();
    void runUntilKilled();

private:
    // The first program, started on the stand and killed once the second point has its first
    // value; the stand's reset count then, or -1 when it failed.
    int KilledRun(const testsupport::SimulatorProcess& sim);
    // The killed program's database and write-ahead log become `f`'s.
    bool TakeFiles(GuiFixture& f);

    QString firstDb_;
};

int ResumeTest::KilledRun(const testsupport::SimulatorProcess& sim) {
    QProcess first;
    if (!ProgramProcess::start(first, QCoreApplication::applicationFilePath(),
                               {QStringLiteral("runUntilKilled")},
                               {{QString::fromLatin1(kPortVariable), sim.path()}}))
        return -1;
    firstDb_.clear();
    const bool named = QTest::qWaitFor(
        [&] {
            const QString line = QString::fromUtf8(first.readLine()).trimmed();
            if (line.startsWith(QStringLiteral("DB ")))
                firstDb_ = line.mid(3);
            return !firstDb_.isEmpty();
        },
        20000);
    const bool reached =
        named && QTest::qWaitFor(
                     [&] {
                         return Scalar(firstDb_, QStringLiteral("SELECT COUNT(*) FROM "
                                                                "TRunJournalValue WHERE "
                                                                "PNumPoint1 = 2"))
                                    .toInt() > 0;
                     },
                     60000);
    ::kill(pid_t(first.processId()), SIGKILL);
    first.waitForFinished(5000);
    return reached ? sim.state()[QStringLiteral("resets")].toInt() : -1;
}

bool ResumeTest::TakeFiles(GuiFixture& f) {
    bool ok = true;
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        QFile::remove(f.Db() + suffix);
        if (QFile::exists(firstDb_ + suffix))
            ok = QFile::copy(firstDb_ + suffix, f.Db() + suffix) && ok;
    }
    QDir(QFileInfo(firstDb_).path()).removeRecursively();
    return ok;
}

// The first program: the operator starts "Короткая" on three places; it runs until killed.
void ResumeTest::runUntilKilled() {
    const QString port = qEnvironmentVariable(kPortVariable);
    if (port.isEmpty())
        QSKIP("the program that killedProgramContinuesItsTest kills");
    GuiFixture f;
    f.dir.setAutoRemove(false);
    QVERIFY(StartProgram(f, port));
    QTRY_VERIFY_WITH_TIMEOUT(f.C().Session().AHand.Enabled(), 10000);
    std::printf("DB %s\n", qPrintable(f.Db()));
    std::fflush(stdout);
    QVERIFY(OpenAutoVerification(f));
    ClickInTestWindow(f, "SpeedButton2");
    QTest::qWait(600000);
}

void ResumeTest::killedProgramContinuesItsTest() {
    testsupport::SimulatorProcess sim({QStringLiteral("--time-scale"), QString::number(kScale),
                                       QStringLiteral("--errors"),
                                       QStringLiteral("1:0.2,2:-0.4,3:1.3")});
    QVERIFY(sim.ok());

    const int resetsBefore = KilledRun(sim);
    QVERIFY(resetsBefore >= 0);
    QVERIFY(SourceOn(sim));

    // The second program on the first one's files: the database and its write-ahead log.
    GuiFixture f;
    QVERIFY(TakeFiles(f));
    QVERIFY(StartProgram(f, sim.path()));
    QTRY_VERIFY_WITH_TIMEOUT(Offered(f), 20000);
    // The stand was reset before the offer, its source off.
    QVERIFY(sim.state()[QStringLiteral("resets")].toInt() > resetsBefore);
    QVERIFY(!SourceOn(sim));

    // Taken: the test window shows the finished first point, the point cut off is empty.
    TFTest* window = TestWindow(f);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
    QCOMPARE(f.C().Session().WorkingMode(), session::WorkingMode::AutoVerification);
    ColourCellGrid* table = window->GridView();
    for (int c = 1; c <= 3; ++c) {
        QVERIFY2(!table->CellText(3 * c - 1, 1).isEmpty(), qPrintable(QString::number(c)));
        QVERIFY(table->CellText(3 * c - 1, 2).isEmpty());
    }

    if (Screenshot::wanted()) {
        window->findChild<QToolButton*>(QStringLiteral("BView"))->click();
        window->resize(1280, 1000);
        QTest::qWait(50);
        Screenshot::save(*window, QStringLiteral("resume-restored"));
        window->findChild<QToolButton*>(QStringLiteral("BView"))->click();
    }
    ClickInTestWindow(f, "SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(f.boxes.Texts().contains(QStringLiteral("Тест завершен")), 60000);
    const std::array<double, 3> errors{0.2, -0.4, 1.3};
    for (const data::TestPoint& p : f.C().Session().Points.Rows()) {
        const session::PointRecord& r = f.C().Session().PointResults[p.PNumPoint1];
        for (int c = 1; c <= 3; ++c) {
            QCOMPARE(r.CountResult[c - 1], p.PCountMeasure);
            QVERIFY(std::abs(double(r.MeanResult[c - 1]) - errors[c - 1]) < 1e-9);
        }
    }

    // Closed and archived from the report window, as any finished test.
    auto* report = f.Main()->findChild<QDialog*>(QStringLiteral("FInitReport"));
    QVERIFY(report);
    f.C().TestWindow().OpenReportWindow = [&] {
        QTimer::singleShot(0, [&] {
            for (int n = 1; n <= 3; ++n) {
                auto* number = report->findChild<QLineEdit*>(QStringLiteral("ENUM%1").arg(n));
                number->setFocus();
                QTest::keyClicks(number, QStringLiteral("88%1").arg(n));
            }
            QTest::mouseClick(report->findChild<QToolButton*>(QStringLiteral("SpeedButton7")),
                              Qt::LeftButton);
            report->reject();
        });
        report->exec();
    };
    window->close();
    QTRY_VERIFY(!window->isVisible());
    QVERIFY2(f.C().Session().ArchivedMeasure.has_value(),
             qPrintable(f.boxes.Texts().join(QStringLiteral(" | "))));
    QCOMPARE(Scalar(f.Db(), QStringLiteral("SELECT COUNT(*) FROM TMeasure")).toInt(), 1);
    QCOMPARE(Scalar(f.Db(), QStringLiteral("SELECT COUNT(*) FROM TResult WHERE PCountMeasure = 3"))
                 .toInt(),
             9);
    QCOMPARE(Scalar(f.Db(), QStringLiteral("SELECT COUNT(*) FROM TTestResumption")).toInt(), 1);
    QCOMPARE(
        Scalar(f.Db(), QStringLiteral("SELECT COUNT(*) FROM TRunJournal WHERE PState = 0")).toInt(),
        0);
}

void ResumeTest::declinedTestIsArchivedOrDiscarded_data() {
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("discard");
    QTest::addColumn<int>("journalState");
    QTest::newRow("archived as it stands") << true << false << 1;
    QTest::newRow("discarded") << false << true << 2;
    QTest::newRow("kept for later") << false << false << 0;
}

void ResumeTest::declinedTestIsArchivedOrDiscarded() {
    QFETCH(bool, archive);
    QFETCH(bool, discard);
    QFETCH(int, journalState);
    testsupport::SimulatorProcess sim({QStringLiteral("--time-scale"), QString::number(kScale)});
    QVERIFY(sim.ok());
    QVERIFY(KilledRun(sim) >= 0);
    GuiFixture f;
    QVERIFY(TakeFiles(f));
    f.boxes.AnswerStartingWith(kOffer, QMessageBox::No);
    f.boxes.Answer(QStringLiteral("Сохранить незавершенный тест в архив? Точки, которые не "
                                  "проводились, будут отмечены \"Не проводился\"."),
                   archive ? QMessageBox::Yes : QMessageBox::No);
    f.boxes.Answer(QStringLiteral("Удалить незавершенный тест? Его результаты будут потеряны."),
                   discard ? QMessageBox::Yes : QMessageBox::No);
    bool reportShown = false;
    f.Store(QStringLiteral("confStend/ComNo"), sim.path());
    QVERIFY(f.Start(false));
    f.C().Session().Time.factor = kScale;
    auto* report = f.Main()->findChild<QDialog*>(QStringLiteral("FInitReport"));
    f.C().TestWindow().OpenReportWindow = [&] {
        reportShown = true;
        QTimer::singleShot(0, [&] {
            for (int n = 1; n <= 3; ++n) {
                auto* number = report->findChild<QLineEdit*>(QStringLiteral("ENUM%1").arg(n));
                number->setFocus();
                QTest::keyClicks(number, QStringLiteral("99%1").arg(n));
            }
            QTest::mouseClick(report->findChild<QToolButton*>(QStringLiteral("SpeedButton7")),
                              Qt::LeftButton);
            report->reject();
        });
        report->exec();
    };
    f.app->Show();
    QVERIFY(f.WaitShown() && f.connected);
    QTRY_VERIFY2_WITH_TIMEOUT(Offered(f), qPrintable(f.boxes.Texts().join(QStringLiteral(" | "))),
                              20000);
    QTest::qWait(200);
    QCOMPARE(reportShown, archive);
    QCOMPARE(Scalar(f.Db(), QStringLiteral("SELECT PState FROM TRunJournal")).toInt(),
             journalState);
    // Archived as it stands: the finished first point with its values, the rest not measured.
    QCOMPARE(Scalar(f.Db(), QStringLiteral("SELECT COUNT(*) FROM TMeasure")).toInt(),
             archive ? 1 : 0);
    if (archive)
        QCOMPARE(Scalar(f.Db(), QStringLiteral("SELECT COUNT(*) FROM TResult WHERE "
                                               "PCountMeasure = 3"))
                     .toInt(),
                 3);
    // Nothing of it runs on the stand.
    QVERIFY(!SourceOn(sim));
    if (journalState != 0)
        return;
    // Kept: a new test asks before it closes it, and "Нет" keeps it still.
    const QString closes = QStringLiteral("Незавершенный тест от ");
    f.boxes.AnswerStartingWith(closes, QMessageBox::No);
    QVERIFY(OpenAutoVerification(f));
    ClickInTestWindow(f, "SpeedButton2");
    auto asked = [&] {
        for (const QString& text : f.boxes.Texts())
            if (text.startsWith(closes) &&
                text.endsWith(QStringLiteral("будет закрыт без продолжения. Начать новый тест?")))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(asked(), 5000);
    QVERIFY(!f.C().Session().AStop.Enabled());
    QCOMPARE(
        Scalar(f.Db(), QStringLiteral("SELECT COUNT(*) FROM TRunJournal WHERE PState = 0")).toInt(),
        1);
}

QTEST_MAIN(ResumeTest)
#include "resume_test.moc"
