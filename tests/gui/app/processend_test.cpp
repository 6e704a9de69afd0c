// The program asked to end by a signal while a test runs, over the simulator on a pty: the test
// stops, the stand's source goes off, no question waits for an answer, and the unarchived test
// is named on the error output.
#include "core/data/dbfile.h"
#include "programprocess.h"
#include "testwindowfixture.h"

#include <QAction>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <csignal>
#include <unistd.h>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;
using session::WorkingMode;

namespace {

// Everything the process writes on its error output while the object lives.
class ErrorOutput {
public:
    ErrorOutput() {
        file_.open();
        ::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~ErrorOutput() { Restore(); }
    QString Text() {
        Restore();
        QFile f(file_.fileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    void Restore() {
        if (saved_ < 0)
            return;
        ::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

bool SourceOff(const testsupport::SimulatorProcess& sim) {
    const QJsonObject s = sim.state();
    return !s.isEmpty() && s[QStringLiteral("voltage")].toDouble() == 0 &&
           s[QStringLiteral("current")].toDouble() == 0;
}

bool SourceOn(const testsupport::SimulatorProcess& sim) {
    const QJsonObject s = sim.state();
    return s[QStringLiteral("voltage")].toDouble() > 0 &&
           s[QStringLiteral("current")].toDouble() > 0;
}

} // namespace

class ProcessEndTest : public QObject {
    Q_OBJECT
private slots:
    void signalDuringATestStopsItAndEnds_data();
    void signalDuringATestStopsItAndEnds();
    void theProgramEndsOnASignal_data();
    void theProgramEndsOnASignal();
};

void ProcessEndTest::signalDuringATestStopsItAndEnds_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("requests");
    QTest::newRow("termination") << int(SIGTERM) << 1;
    QTest::newRow("termination twice") << int(SIGTERM) << 2;
    QTest::newRow("Ctrl-\\ at the terminal") << int(SIGQUIT) << 1;
    QTest::newRow("user signal") << int(SIGUSR1) << 1;
}

void ProcessEndTest::signalDuringATestStopsItAndEnds() {
    QFETCH(int, signal);
    QFETCH(int, requests);
    TestWindowFixture t({QStringLiteral("--errors"), QStringLiteral("1:0.2")});
    QVERIFY(t.Ready());
    std::vector<int> exits;
    QVERIFY(t.f.app->EndOnRequest([&exits](int status) { exits.push_back(status); }));
    QVERIFY(t.StartMode(WorkingMode::AutoVerification, QStringLiteral("Бета-3"),
                        QStringLiteral("Короткая"), {true, false, true}));
    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(SourceOn(*t.sim), 20000);
    // The first results are in: the stopped test has something to archive.
    QTRY_VERIFY_WITH_TIMEOUT(t.S().ResultsShown(), 20000);
    const qsizetype boxesBefore = t.f.boxes.Texts().size();

    ErrorOutput err;
    for (int i = 0; i < requests; ++i)
        ::kill(::getpid(), signal);
    QTRY_VERIFY_WITH_TIMEOUT(!exits.empty(), 20000);
    const QString written = err.Text();
    QCOMPARE(exits, std::vector<int>{0});
    QTRY_VERIFY_WITH_TIMEOUT(SourceOff(*t.sim), 5000);
    // Nobody was asked anything: no box was shown after the request.
    QCOMPARE(t.f.boxes.Texts().mid(boxesBefore), QStringList());
    QVERIFY(!t.window->isVisible());
    QCOMPARE(t.S().WorkingMode(), WorkingMode::None);
    QVERIFY2(written.contains(QStringLiteral("тест не сохранен в архив")), qPrintable(written));
    // A later request finds the program already ending.
    ::kill(::getpid(), SIGTERM);
    QTest::qWait(200);
    QCOMPARE(exits.size(), size_t(1));
}

void ProcessEndTest::theProgramEndsOnASignal_data() {
    QTest::addColumn<QList<int>>("requests");
    QTest::newRow("termination") << QList<int>{SIGTERM};
    QTest::newRow("termination twice") << QList<int>{SIGTERM, SIGTERM};
    QTest::newRow("hang-up") << QList<int>{SIGHUP};
}

// The program itself, as a process on its own files, connected to the simulator: a signal ends
// it with status 0, whatever follows.
void ProcessEndTest::theProgramEndsOnASignal() {
    QFETCH(QList<int>, requests);
    testsupport::SimulatorProcess sim({QStringLiteral("--time-scale"), QStringLiteral("0.05")});
    QVERIFY(sim.ok());
    QTemporaryDir dir;
    QString error;
    QVERIFY2(data::DbFile::Init(dir.filePath(QStringLiteral("ProvixMDB.sqlite")), true, &error),
             qPrintable(error));
    {
        QFile conf(dir.filePath(QStringLiteral("config/ProvixM v2.0.conf")));
        QDir().mkpath(dir.filePath(QStringLiteral("config")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[confStend]\nComNo=" + sim.path().toUtf8() + "\n");
    }
    QDir().mkpath(dir.filePath(QStringLiteral("runtime")));
    QProcess program;
    QVERIFY(ProgramProcess::start(
        program, QStringLiteral(PROVIXM_EXE), {},
        {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")},
         {QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config"))},
         {QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime"))}},
        dir.path()));
    // Shown and connected: the stand was reset by the program.
    QTRY_VERIFY_WITH_TIMEOUT(sim.state()[QStringLiteral("resets")].toInt() > 0, 20000);
    for (int s : requests) {
        ::kill(pid_t(program.processId()), s);
        QTest::qWait(10);
    }
    QVERIFY2(program.waitForFinished(10000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(SourceOff(sim));
}

QTEST_MAIN(ProcessEndTest)
#include "processend_test.moc"
