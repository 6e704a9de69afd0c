// provixm-run against hostile options, files and a bad line: it refuses clearly, before the port
// is opened where it can, and never sends what the stand must not get.
#include "runnerprocess.h"
#include "standrunfixture.h"

#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/link/tmycomm.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <functional>

namespace provixm::runner::test {
namespace {

class RunnerFaults : public testsupport::StandRunFixture {
protected:
    RunnerProcess Run(const QStringList& args) { return RunnerProcess::Run(dir.path(), args); }
    // A complete, valid command line for all three places, which the tests then extend or spoil.
    // The port must stay the first pair, because one test replaces its value by index.
    QStringList Common(const testsupport::SimulatorProcess& stand, const QString& program) {
        return {"--port",    stand.path(), "--type",       "Бета-3",
                "--program", program,      "--places",     "1,2,3",
                "--db",      db,           "--time-scale", QString::number(kScale)};
    }
    // Gives an empty object when the file cannot be opened or holds no JSON object, so a missing
    // result shows up as a failed check on its contents.
    static QJsonObject ReadJson(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

// The three numbers are the time, the voltage and the current of the warm-up, in this order. Each
// case spoils one of them, and the message must name the column of that one: "10,500,100" has its
// fault in the second number, so PPerUProgon is expected.
TEST_F(RunnerFaults, WarmupOutsideTheFieldRangesIsRefused) {
    const struct {
        const char* warmup;
        const char* named;
    } cases[] = {{"10,500,100", "PPerUProgon"},
                 {"10,-5,100", "PPerUProgon"},
                 {"10,100,nan", "PPerIProgon"},
                 {"10,100,2000", "PPerIProgon"},
                 {"inf,100,100", "PTimeSProgon"}};
    for (const auto& c : cases) {
        // No stand is needed: status 1 must come from the arguments alone, where an attempt to use
        // this port would end differently.
        const RunnerProcess r =
            Run({"--port", "/dev/null", "--type", "Бета-3", "--program", "Короткая", "--places",
                 "1", "--db", db, "--warmup", c.warmup});
        EXPECT_EQ(r.status, 1) << c.warmup;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.named))) << c.warmup << r.err.toStdString();
    }
}

// NaN needs its own check, since every ordered comparison with it is false and a plain "not above
// 0" test written as `scale <= 0` would let it pass. Infinity is above 0 and has to be refused
// separately as well.
TEST_F(RunnerFaults, TimeScaleMustBeFiniteAndPositive) {
    for (const char* scale : {"nan", "-nan", "inf", "0", "-1"}) {
        const RunnerProcess r =
            Run({"--port", "/dev/null", "--type", "Бета-3", "--program", "Короткая", "--places",
                 "1", "--db", db, "--time-scale", scale});
        EXPECT_EQ(r.status, 1) << scale;
        EXPECT_TRUE(r.err.contains(QStringLiteral("--time-scale"))) << scale;
    }
}

TEST_F(RunnerFaults, ProgramPointOutsideTheRangesIsRefusedBeforeTheSourceIsSet) {
    // The ninth value is perU, so the second point asks for 500 % of the voltage. The first point
    // is good on purpose: the whole program has to be checked before the start, not each point
    // when its turn comes.
    AddProgram(QStringLiteral("Чужая"), {{100, 1, 1}, {100, 1, 1, 0, 1, -1, 1, 0, 500}});
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const RunnerProcess r = Run(Common(stand, QStringLiteral("Чужая")));
    EXPECT_EQ(r.status, 4) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Точка 2: PPersentU"))) << r.out.toStdString();
    // Only the reset went out: no phase of the source was ever switched on.
    const QJsonObject s = stand.state();
    // An unreadable state would look like an empty phase list in the next check, so it has to be
    // ruled out first.
    ASSERT_FALSE(s.isEmpty());
    EXPECT_TRUE(s[QStringLiteral("phases")].toArray().isEmpty());
    EXPECT_EQ(s[QStringLiteral("regime")].toString(), QStringLiteral("none"));
}

// A file written before names were kept unique may hold one name twice: the runner names the
// programs instead of taking one of them.
TEST_F(RunnerFaults, ProgramNameSharedByTwoProgramsIsNamedNotChosen) {
    // The two names differ from each other and from the requested one by blanks and by case. All
    // three must count as the same name, otherwise the runner would find one program or none and
    // not the clash.
    AddProgram(QStringLiteral(" Двойная"), {{100, 1, 1}});
    AddProgram(QStringLiteral("двойная "), {{50, 1, 1}});
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const RunnerProcess r = Run(Common(stand, QStringLiteral("Двойная")));
    EXPECT_EQ(r.status, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("программу испытаний \"Двойная\" не выбрать по "
                                              "названию: так названы программы с ключами 4, 5; "
                                              "укажите ключ")))
        << r.err.toStdString();
    // The default of -1 keeps a missing counter from passing as 0 resets.
    EXPECT_EQ(stand.state()[QStringLiteral("resets")].toInt(-1), 0);
}

TEST_F(RunnerFaults, DatabaseUnfitForTheArchiveIsRefusedBeforeThePortIsOpened) {
    const struct {
        const char* what;
        // Spoils the fresh database where the case needs it and returns what to pass as --db,
        // which may differ from the file's own path.
        std::function<QString(const QString&)> prepare; // the --db value
    } cases[] = {
        {"archive table damaged",
         [](const QString& file) {
             const QString name = QStringLiteral("damage");
             {
                 // The inner block ends the query before the connection is closed: Qt expects no
                 // query to be left on a connection that is being removed.
                 QString error;
                 EXPECT_TRUE(data::DbConnection::Open(file, name, &error));
                 QSqlQuery q(QSqlDatabase::database(name));
                 // The file stays a valid SQLite database and lacks a single archive column, so
                 // merely opening it would not reveal the damage.
                 EXPECT_TRUE(q.exec(QStringLiteral("ALTER TABLE TPositionCH DROP COLUMN PTotal")))
                     << q.lastError().text().toStdString();
             }
             data::DbConnection::Close(name);
             return file;
         }},
        {"read-only file",
         [](const QString& file) {
             QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
             return file;
         }},
        {"empty name", [](const QString&) { return QString(); }},
    };
    for (const auto& c : cases) {
        // Each case has its own folder and database, so that one case's damage cannot be the
        // reason for the next refusal.
        QTemporaryDir work;
        const QString file = work.filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        ASSERT_TRUE(data::DbFile::Init(file, true, &error)) << error.toStdString();
        testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
        ASSERT_TRUE(stand.ok());
        // This `db` hides the fixture's member. Common still puts the member into the arguments,
        // which is why the value after --db is replaced below.
        const QString db = c.prepare(file);
        // Listed after `prepare`, because opening the database there may itself leave files
        // behind. What differs later was made by the runner.
        const QStringList before = QDir(work.path()).entryList(QDir::Files);
        QStringList args = Common(stand, QStringLiteral("Короткая"));
        args[args.indexOf(QStringLiteral("--db")) + 1] = db;
        // Called directly with the case's own folder, as the fixture's Run would use another one
        // and a file created there would not be noticed by the listing.
        const RunnerProcess r = RunnerProcess::Run(work.path(), args);
        EXPECT_EQ(r.status, 2) << c.what << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("открыт"))) << c.what;
        // The stand was never reset, and no file was made.
        EXPECT_EQ(stand.state()[QStringLiteral("resets")].toInt(-1), 0) << c.what;
        EXPECT_EQ(QDir(work.path()).entryList(QDir::Files), before) << c.what;
    }
}

TEST_F(RunnerFaults, SecondRunnerOnALinkOfTheSamePortIsRefused) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    // The first opener holds the device as the first runner would.
    link::TMyComm first;
    first.setStandDefaults();
    first.SetComNo(stand.path());
    first.Open();
    ASSERT_TRUE(first.Connected());
    const QString link = dir.filePath(QStringLiteral("stand-link"));
    // The link gives the same device a second name. A lock kept by the name of the port would not
    // see the clash, so the refusal has to come from the device itself.
    ASSERT_TRUE(QFile::link(stand.path(), link));
    QStringList args = Common(stand, QStringLiteral("Короткая"));
    // Index 1 is the value of --port in the list that Common builds.
    args[1] = link;
    const RunnerProcess r = Run(args);
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("порт занят другой программой")))
        << r.err.toStdString();
    // The refused runner must not have got as far as the reset, which would break into the first
    // runner's test.
    EXPECT_FALSE(r.out.contains(QStringLiteral("сброс установки")));
}

TEST_F(RunnerFaults, OutputsNeverReplaceTheDatabaseATemplateThePortOrEachOther) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Report")));
    const QString tpl = dir.filePath(QStringLiteral("Report/protocol.html"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROVIXM_REPORT_DIR) + "/protocol.html", tpl));
    const QString dbLink = dir.filePath(QStringLiteral("db-link"));
    ASSERT_TRUE(QFile::link(db, dbLink));
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const QString out = dir.filePath(QStringLiteral("out.pdf"));
    // The options that a protocol needs together: one number for each of the three places, the
    // archive, the template and the output file.
    const auto pdf = [](const QString& file) {
        return QStringList{"--numbers",     "A,B,C", "--archive", "--protocol",
                           "protocol.html", "--pdf", file};
    };
    // The same protected files are reached in several ways: by a relative name, by an absolute
    // path, through a link, and as the write-ahead log that SQLite keeps beside the database. The
    // other cases are the port, one file for two outputs, a folder that does not exist and a
    // folder given as a file.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {pdf(QStringLiteral("ProvixMDB.sqlite")), "базы данных"},
        {{"--json", db}, "базы данных"},
        {{"--json", db + "-wal"}, "базы данных"},
        {{"--json", dbLink}, "базы данных"},
        {pdf(QStringLiteral("Report/protocol.html")), "шаблон"},
        {{"--json", dir.filePath(QStringLiteral("Report/other.html"))}, "шаблон"},
        {{"--json", stand.path()}, "порт"},
        {QStringList{"--json", out} + pdf(out), "выходной"},
        {{"--json", QStringLiteral("/nonexistent/dir/r.json")}, "/nonexistent/dir"},
        {{"--json", dir.path()}, "не файл"},
    };
    // Makes the second template that one of the cases names. The table holds just its path, so
    // creating it here, before the first run, is early enough.
    QFile(dir.filePath(QStringLiteral("Report/other.html"))).open(QIODevice::WriteOnly);
    // The whole contents are kept, not the size or the time, so that any changed byte shows at the
    // end.
    const QByteArray dbBefore = [&] {
        QFile f(db);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const auto& c : cases) {
        const RunnerProcess r = Run(Common(stand, QStringLiteral("Короткая")) + c.args);
        const std::string what = c.args.join(' ').toStdString();
        // All of these are errors of the command line and must be found before the port is opened,
        // whatever the output's kind.
        EXPECT_EQ(r.status, 1) << what << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << what << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("открыт"))) << what;
    }
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), dbBefore);
    // The case with two outputs of one name must not have created the file before it was refused.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(RunnerFaults, FailedJsonWriteKeepsTheArchiveAndProtocolOfAFinishedTest) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Report")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROVIXM_REPORT_DIR) + "/protocol.html",
                            dir.filePath(QStringLiteral("Report/protocol.html"))));
    const QString jsonDir = dir.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("gone")));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    // Started directly, because the test has to act while the runner is still working.
    QProcess run;
    run.setWorkingDirectory(dir.path());
    run.start(QStringLiteral(RUNNER_EXE),
              Common(stand, QStringLiteral("Короткая")) +
                  QStringList{"--json", jsonDir + "/r.json", "--numbers", "A,B,C", "--archive",
                              "--protocol", "protocol.html", "--pdf", pdf});
    // The folder passes the check before the port is opened, then goes away during the test.
    QByteArray out;
    // Output is collected piece by piece, as each read takes it out of the process. The second
    // condition ends the wait early if the runner stops before it opens the port.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += run.readAllStandardOutput();
            return out.contains("открыт") || run.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_TRUE(QDir(jsonDir).removeRecursively());
    ASSERT_TRUE(run.waitForFinished(60000));
    // Adds what came after the last read in the wait; `out` then holds the complete output.
    out += run.readAllStandardOutput();
    const QString text = QString::fromUtf8(out);
    const QString err = QString::fromUtf8(run.readAllStandardError());
    // The test itself finished, yet the status must tell the caller that a requested file was not
    // written.
    EXPECT_EQ(run.exitCode(), 2) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("не удалось записать"))) << err.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Тест сохранен в архив"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Тест не завершен"))) << text.toStdString();
    // A missing file has size 0 too, so this covers both its existence and its contents.
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

// The simulator reports error 8 at place 2. It has to appear once for each of the three points in
// the JSON file and must not be credited to place 1.
TEST_F(RunnerFaults, StandErrorsReachTheOutputAndJsonPerPlaceAndPoint) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale), "--place-error", "2:8"});
    ASSERT_TRUE(stand.ok());
    const QString json = dir.filePath(QStringLiteral("r.json"));
    const RunnerProcess r =
        Run(Common(stand, QStringLiteral("Короткая")) + QStringList{"--json", json});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (int point = 1; point <= 3; ++point)
        EXPECT_TRUE(r.out.contains(QStringLiteral("Место 2, точка %1: Err8").arg(point)))
            << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Место 1, точка")));
    const QJsonArray errors = ReadJson(json)[QStringLiteral("standErrors")].toArray();
    // One entry for each point and place: repeated reports of the same error are summed up in
    // `count`, so that number is checked as at least 1 and not exactly.
    ASSERT_EQ(errors.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject e = errors[i].toObject();
        EXPECT_EQ(e[QStringLiteral("point")].toInt(), i + 1);
        EXPECT_EQ(e[QStringLiteral("place")].toInt(), 2);
        EXPECT_EQ(e[QStringLiteral("code")].toInt(), 8);
        EXPECT_EQ(e[QStringLiteral("text")].toString(), QStringLiteral("Err8"));
        EXPECT_TRUE(e[QStringLiteral("message")].toString().startsWith(QStringLiteral("Err8")));
        EXPECT_GE(e[QStringLiteral("count")].toInt(), 1);
    }
}

} // namespace
} // namespace provixm::runner::test
