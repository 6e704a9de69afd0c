// provixm-run after a finished test: the archive write and the PDF protocols.
#include "core/data/dbconnection.h"
#include "runnerprocess.h"
#include "standrunfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QVariant>

namespace provixm::runner::test {
namespace {

// Checks what the runner leaves behind after a test: rows in the archive tables and PDF protocols,
// or neither of them when something is refused. The fixture puts a template into the working
// directory, runs the short program on two places with fixed errors, and gives the tests access to
// the database file and to the text of a PDF. The runner is a separate process, so the tests open
// the database only before it starts or after it has ended.
const QString kReportDir = QStringLiteral(PROVIXM_REPORT_DIR);

// The two places are given different errors on purpose, so that one run yields a good and a
// rejected meter. The helpers open and close what they need within one call, and nothing but the
// files in the test's directory is shared between them.
class RunnerReport : public testsupport::StandRunFixture {
protected:
    // The base SetUp has to come first, because it prepares the directory in which the Report
    // folder is created.
    void SetUp() override {
        testsupport::StandRunFixture::SetUp();
        // The individual template is found by name in the Report folder of the working
        // directory; the group template is given by its path.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Report")));
        ASSERT_TRUE(QFile::copy(kReportDir + QStringLiteral("/protocol.html"),
                                dir.filePath(QStringLiteral("Report/protocol.html"))));
    }

    RunnerProcess Run(const QStringList& args) { return RunnerProcess::Run(dir.path(), args); }

    // The short program on places 1 and 2 with these report options.
    RunnerProcess RunShort(const QStringList& reportArgs) {
        // The simulator lives as long as this call and is gone when the result is returned, so
        // callers can check only the runner's output and files. Errors of 0.3 and -1.2 make place
        // 1 pass and place 2 fail.
        testsupport::SimulatorProcess stand(
            {"--time-scale", QString::number(kScale), "--errors", "1:0.3,2:-1.2"});
        if (!stand.ok())
            return {};
        return Run(QStringList{"--port", stand.path(), "--type", "Альфа-1", "--program", "Короткая",
                               "--places", "1,2", "--time-scale", QString::number(kScale)} +
                   reportArgs);
    }

    // Runs SQL on the test's database file, outside the runner.
    template <typename F> void WithDb(F f) {
        // The query is handed to `f` and destroyed with the inner block, before the connection is
        // closed. A failed ASSERT inside `f` leaves only `f`, so the connection is still closed
        // and its name is free for the next call.
        const QString connection = QStringLiteral("report-reader");
        {
            QString error;
            ASSERT_TRUE(data::DbConnection::Open(db, connection, &error)) << error.toStdString();
            QSqlQuery q(QSqlDatabase::database(connection));
            f(q);
        }
        data::DbConnection::Close(connection);
    }

    // Returns the first column of the first row. A failed statement or an empty result gives an
    // invalid QVariant, which reads as 0. Each call replaces the result set of `q`, so it must not
    // be used while the rows of another select are being walked.
    static QVariant Scalar(QSqlQuery& q, const QString& sql) {
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }

    // Layout whitespace is collapsed to single spaces so that text can be searched across line
    // ends. If the tool cannot run, the text is empty and the callers' contains checks fail.
    static QString PdfText(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }
};

TEST_F(RunnerReport, FinishedRunIsArchivedAndPrintedFromBothTemplates) {
    const QString individual = dir.filePath(QStringLiteral("individual.pdf"));
    const QString group = dir.filePath(QStringLiteral("group.pdf"));
    const RunnerProcess r =
        RunShort({"--numbers", "A-1001,B-2002", "--archive", "--protocol", "protocol.html", "--pdf",
                  individual, "--protocol", kReportDir + "/group_protocol.html", "--pdf", group});
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    // The run, then the archive, then the protocols.
    const qsizetype finished = r.out.indexOf(QStringLiteral("Тест завершен"));
    const qsizetype archived = r.out.indexOf(QStringLiteral("Тест сохранен в архив"));
    const qsizetype printed = r.out.indexOf(QStringLiteral("Протокол по шаблону protocol.html"));
    // indexOf gives -1 for a missing line. Since the first position must be at least 0 and each
    // next one greater, the chain proves both that all three lines are there and that they come in
    // this order.
    EXPECT_TRUE(finished >= 0 && finished < archived && archived < printed) << r.out.toStdString();
    EXPECT_TRUE(
        r.out.contains(QStringLiteral("Протокол по шаблону group_protocol.html: ") + group));

    WithDb([](QSqlQuery& q) {
        ASSERT_EQ(Scalar(q, "select count(*) from TMeasure").toInt(), 1);
        const qint64 measure = Scalar(q, "select PIndex from TMeasure").toLongLong();
        // The archive refers to the meter type and the program by their index, so the stored
        // pointers are compared with the rows looked up by name.
        EXPECT_EQ(Scalar(q, "select PPointerTip from TMeasure").toLongLong(),
                  Scalar(q, "select PIndex from TTip where PTip = 'Альфа-1'").toLongLong());
        EXPECT_EQ(Scalar(q, "select PPointerTest from TMeasure").toLongLong(),
                  Scalar(q, "select PIndex from TTest where PNameTable = 'Короткая'").toLongLong());

        // One position per place in use, each under the measure, with its number and verdict.
        ASSERT_TRUE(q.exec("select PIndex, PSecIndex, PPositionCh, PNumber, PTotal "
                           "from TPositionCH order by PPositionCh"));
        std::vector<qint64> positions;
        // The second number is the expected verdict: 1 for place 1 with its error of 0.3, 2 for
        // place 2 with -1.2.
        const std::vector<std::pair<QString, int>> expected{{"A-1001", 1}, {"B-2002", 2}};
        for (const auto& [number, total] : expected) {
            ASSERT_TRUE(q.next());
            positions.push_back(q.value(0).toLongLong());
            EXPECT_EQ(q.value(1).toLongLong(), measure);
            // The index is added to `positions` just above, so its size is the number of the
            // current place: 1 in the first pass, 2 in the second. This relies on the select being
            // ordered by place.
            EXPECT_EQ(q.value(2).toInt(), int(positions.size()));
            EXPECT_EQ(q.value(3).toString(), number);
            EXPECT_EQ(q.value(4).toInt(), total) << number.toStdString();
        }
        EXPECT_FALSE(q.next());

        // Three points per position, under their own position, with the measured error.
        ASSERT_EQ(Scalar(q, "select count(*) from TResult").toInt(), 6);
        const double errors[] = {0.3, -1.2};
        for (int place = 0; place < 2; ++place) {
            // The results are reached through the position's own index. Values swapped between the
            // places would be found here even though the total is right: all three points of place
            // 2 must hold -1.2.
            q.prepare("select PPointNumber, PMeasure from TResult where PSecIndex = ? "
                      "order by PPointNumber");
            q.addBindValue(positions[place]);
            ASSERT_TRUE(q.exec());
            for (int point = 1; point <= 3; ++point) {
                ASSERT_TRUE(q.next()) << place << " " << point;
                EXPECT_EQ(q.value(0).toInt(), point);
                EXPECT_NEAR(q.value(1).toDouble(), errors[place], 1e-9);
            }
            EXPECT_FALSE(q.next());
        }
    });

    const QString text = PdfText(individual);
    EXPECT_TRUE(text.contains(QStringLiteral("A-1001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("B-2002")));
    // "признан: Годен" does not occur inside "признан: Не годен", so the two counts are
    // independent, and together they say that each meter got its own verdict.
    EXPECT_EQ(text.count(QStringLiteral("признан: Годен")), 1);
    EXPECT_EQ(text.count(QStringLiteral("признан: Не годен")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("-1.2")));

    const QString groupText = PdfText(group);
    EXPECT_TRUE(groupText.contains(QStringLiteral("A-1001"))) << groupText.toStdString();
    EXPECT_TRUE(groupText.contains(QStringLiteral("B-2002")));
    EXPECT_TRUE(groupText.contains(QStringLiteral("Не годен")));
}

// A write failure in the middle of the archive leaves nothing, and no protocol follows.
TEST_F(RunnerReport, RefusedArchiveEndsWithoutProtocol) {
    // The trigger is stored in the database file, so it is still there when the runner opens it.
    // It fails the insert of a result, while the measure and its positions are kept in other
    // tables, which is why those are checked for leftovers at the end.
    WithDb([](QSqlQuery& q) {
        ASSERT_TRUE(q.exec("create trigger full_disk before insert on TResult "
                           "begin select raise(abort, 'disk full'); end"));
    });
    const QString pdf = dir.filePath(QStringLiteral("individual.pdf"));
    const RunnerProcess r = RunShort(
        {"--numbers", "A-1001,B-2002", "--archive", "--protocol", "protocol.html", "--pdf", pdf});
    EXPECT_EQ(r.status, 6) << r.out.toStdString() << r.err.toStdString();
    // The test itself did finish; status 6 is about the archive and not about the measurement.
    // Both lines are needed to tell the two apart.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Тест завершен")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Тест не сохранен в архив")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("архив или протокол не записаны")));
    EXPECT_FALSE(QFile::exists(pdf));
    WithDb([](QSqlQuery& q) {
        EXPECT_EQ(Scalar(q, "select count(*) from TMeasure").toInt(), 0);
        EXPECT_EQ(Scalar(q, "select count(*) from TPositionCH").toInt(), 0);
    });
}

// What is refused before the port is opened: the stand is never asked.
TEST_F(RunnerReport, RefusesBeforeTheRun) {
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    struct Case {
        QStringList args;
        int status;
        QString message;
    };
    // Status 6 marks a protocol that could not be produced: a template that is missing or does not
    // fit, or a folder that does not exist. Status 1 marks options that are wrong in themselves.
    // In the last rows, place 2 has no number, the second number has 16 characters where 15 are
    // allowed, and four numbers are given where three is the most.
    const std::vector<Case> cases{
        {{"--numbers", "A,B", "--protocol", "missing.html", "--pdf", pdf}, 6, "missing.html"},
        {{"--numbers", "A,B", "--protocol", kReportDir + "/manual_protocol.html", "--pdf", pdf},
         6,
         "не подходит"},
        {{"--numbers", "A,B", "--protocol", "protocol.html", "--pdf",
          dir.filePath(QStringLiteral("no-folder/out.pdf"))},
         6,
         "no-folder"},
        {{"--numbers", "A,B", "--protocol", "protocol.html"}, 1, "go in pairs"},
        {{"--numbers", "A", "--archive"}, 1, "place 2"},
        {{"--numbers", "A,1234567890123456", "--archive"}, 1, "longer than 15"},
        {{"--numbers", "A,B,C,D", "--archive"}, 1, "up to three"},
    };
    // The port is /dev/null and no simulator runs, so a command line that got past these checks
    // could not end with the expected message.
    for (const Case& c : cases) {
        const RunnerProcess r = Run(QStringList{"--port", "/dev/null", "--type", "Альфа-1",
                                                "--program", "Короткая", "--places", "1,2"} +
                                    c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // A refusal must not leave an empty or half-written PDF behind, so the file is looked for
        // after each case.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

} // namespace
} // namespace provixm::runner::test
