// The test window at work, offscreen, against provixm-standsim: one stand result message taken
// by the handlers and painted in the live grid (and the point table when it is shown); a
// 200-point test program loaded into the window and laid out; the CPU the shown, connected
// window uses while nothing happens.
// Run by hand: provixm-bench-testwindow [idle seconds]
#include "benchsupport.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/standcontroller.h"
#include "gui/app/provixmapp.h"
#include "gui/app/tfmain.h"
#include "gui/execution/tftest.h"
#include "gui/widgets/colourcellgrid.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace provixm;

namespace {

// A program of `points` error points at 10 % to 100 % of the current.
bool addProgram(const QString& file, const QString& name, int points) {
    // The error text stays inside this function; the caller learns of a failure through the false
    // result.
    QString error;
    if (!data::DbConnection::Open(file, "bench-program", &error))
        return false;
    bool ok = true;
    {
        // The handle and both queries live in this block so that they are gone before the
        // connection is closed below; Qt wants no handle or query to outlive a connection that is
        // removed.
        QSqlDatabase db = QSqlDatabase::database("bench-program");
        db.transaction();
        QSqlQuery t(db);
        t.prepare("insert into TTest (PNameTable, PDescription) values (?, ?)");
        t.addBindValue(name);
        t.addBindValue(name);
        ok = t.exec();
        // The new row's key ties the points to their program through PSecIndex. If the insert
        // failed, ok is false and the loop below never uses the key.
        const qint64 key = t.lastInsertId().toLongLong();
        QSqlQuery p(db);
        // Four columns are bound per point: the program key, the two point numbers and the
        // current. The rest is the same for the whole program, for example limits of 1 and -1 and
        // three measurements per point.
        p.prepare("insert into TTestPoint (PSecIndex, PNumPoint, PNumPoint1, PPersentU, PPhaseUA, "
                  "PPhaseUB, PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PLC, "
                  "PFrequency, PTimeS, PMeasureMax, PMeasureMin, PCountMeasure, PMode, PEnergy, "
                  "PTarif) values (?, ?, ?, 100, 1, 1, 1, ?, 1, 1, 1, 1, 0, 50, 5, 1, -1, 3, 0, "
                  "0, '')");
        // The first failed insert ends the loop, and ok carries the failure down to the commit.
        for (int i = 1; ok && i <= points; ++i) {
            p.addBindValue(key);
            p.addBindValue(i);
            p.addBindValue(i * 10);
            // The current cycles with the number: point 1 gets 20, point 9 gets 100, point 10
            // drops to 10 and point 11 is at 20 again.
            p.addBindValue(10 + (i % 10) * 10);
            ok = p.exec();
        }
        // After a failed insert the commit is skipped, so a partly written program is not
        // committed.
        ok = ok && db.commit();
    }
    data::DbConnection::Close("bench-program");
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    // Qt reads the platform while QApplication is constructed, so this has to come first. A value
    // already set in the environment wins, which lets the bench be run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gui::ProvixmApp::UseDecimalPoint();
    // Line buffering makes a finished figure appear at once even when the output goes to a pipe or
    // a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int idleSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // One factor for both sides: the simulator gets it on its command line and the session's clock
    // gets it below. Change it here, so that the two keep the same pace.
    constexpr double kScale = 0.05;

    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString db = dir.filePath("ProvixMDB.sqlite");
    const QString ini = dir.filePath("settings.ini");
    QString error;
    if (!data::DbFile::Init(db, true, &error) || !addProgram(db, "Двести", 200)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 1;
    }
    QProcess sim;
    // The simulator's error output passes through to this program's, while its standard output
    // stays in the pipe, because its first line is needed below.
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(STANDSIM_EXE),
              {"--mode-byte", "7", "--time-scale", QString::number(kScale), "--errors",
               "1:0.2,2:-0.4,3:1.3"});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    {
        QSettings raw(ini, QSettings::IniFormat);
        // The simulator's first line names its port. The block ends the QSettings object, which
        // writes the file out before the accessor below opens the same one.
        raw.setValue("confStend/ComNo", QString::fromLocal8Bit(sim.readLine()).trimmed());
    }
    data::SettingsAccessor settings(ini);
    gui::ProvixmApp::Options options;
    options.databaseFile = db;
    // Passed as a pointer, so settings is declared before the program and outlives it.
    options.settings = &settings;
    gui::ProvixmApp program(options);
    if (!program.Create())
        return 1;
    execution::StandController& c = program.Controller();
    c.Session().Time.factor = kScale;
    // Declared after the program and therefore destroyed before it, while the controller it was
    // given still exists.
    gui::TFTest window(c, program.MainWindow());
    // The operator reads every box and presses its default button.
    QTimer operatorReads;
    // A modal box runs its own event loop and would hold up the bench for good; timers still fire
    // in that loop, so this one closes the box from inside. The text goes to stderr, which keeps
    // the figures on stdout apart from it.
    QObject::connect(&operatorReads, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "box: %s\n", qPrintable(box->text()));
            if (QAbstractButton* b = box->defaultButton())
                b->click();
            else
                box->accept();
        }
    });
    operatorReads.start(50);
    // Connected before the first action is triggered, since it is this signal that brings the test
    // window up.
    QObject::connect(program.MainWindow(), &gui::TFMain::testWindowRequested, &window,
                     &gui::TFTest::ShowForMode);
    program.Show();
    // The action becoming enabled serves as the sign that the stand has answered; after 10 s
    // without it the bench gives up.
    if (!bench::WaitFor([&] { return c.Session().AAutoMistake.Enabled(); }, 10000)) {
        std::fprintf(stderr, "no stand\n");
        return 1;
    }
    auto* autoMistake = program.MainWindow()->findChild<QAction*>("AAutoMistake");
    c.Window().SetCBUseCh({true, true, true});
    c.SelectTip("Бета-3");

    // A 200-point program: set-up, the queued layout of the grids, the first paint.
    std::vector<double> load, paint;
    // Each pass loads the short program first, so that the timed step is a real change of program
    // and not a repeat of the one already loaded.
    for (int i = 0; i < 10; ++i) {
        c.SelectTest("Короткая");
        autoMistake->trigger();
        // Works off what the short program queued, so that it does not fall into the timed part.
        QCoreApplication::processEvents();
        c.SelectTest("Двести");
        QElapsedTimer t;
        t.start();
        autoMistake->trigger();
        // Delivers the queued layout requests right here, without a turn of the whole event loop,
        // whose timers and other input would blur the figure.
        QCoreApplication::sendPostedEvents();
        const double laidOut = double(t.nsecsElapsed()) / 1e6;
        // Unlike update(), repaint() paints before it returns, so the second reading includes the
        // painting.
        window.repaint();
        load.push_back(laidOut);
        // Read from the same running timer: a load of 12 ms and a paint of 5 ms are stored as 12
        // and 17.
        paint.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    if (window.GridView()->model()->rowCount() != 200) {
        std::fprintf(stderr, "the program was not loaded\n");
        return 1;
    }
    bench::Report("200-point program loaded and laid out", load);
    bench::Report("200-point program loaded, laid out and painted", paint);

    // The run: measurements of the first point go on and on, so that every message is an
    // ordinary result of the same point.
    for (int row = 0; row < c.Rows().count(); ++row)
        c.Rows().setCountMeasure(row, 1000000);
    std::vector<QByteArray> payloads;
    // The payloads just prove that the stand delivers results; the timed messages are made up
    // below. The connection stays for the rest of the run, so the size check keeps the list at
    // three.
    QObject::connect(&c.Rules(), &execution::MessageRules::resultReceived,
                     [&payloads](const QByteArray& p) {
                         if (payloads.size() < 3)
                             payloads.push_back(p);
                     });
    window.findChild<QAction*>("AGo")->trigger();
    if (!bench::WaitFor([&] { return payloads.size() >= 3; }, 30000)) {
        std::fprintf(stderr, "no results\n");
        return 1;
    }
    // Each message a new value of its place, so that value, mean and deviation change: "C2 -0.413".
    std::vector<QByteArray> messages;
    for (int i = 0; i < 60; ++i) {
        const int place = i % 3 + 1;
        // The places get separate ranges: -0.6 to -0.23, 0 to 0.37 and 0.6 to 0.97. For i = 2 the
        // place is 3 and the value 0.6 + 2 * 0.037, which gives "C3 0.674".
        const double value = (place - 2) * 0.6 + (i % 11) * 0.037;
        messages.push_back("C" + QByteArray::number(place) + " " +
                           QByteArray::number(value, 'f', 3));
    }
    for (bool pointTable : {false, true}) {
        // The view is switched just when it differs from the wanted one; the events run next, so
        // that the switch is settled before timing starts.
        if (pointTable != c.Window().BViewDown)
            c.TestWindow().BView1Click(pointTable);
        QCoreApplication::processEvents();
        QWidget* shownGrid = pointTable ? window.GridView() : window.GridTest();
        auto* shown = static_cast<QAbstractScrollArea*>(shownGrid);
        std::vector<double> each;
        // 600 passes over 60 messages send each message ten times.
        for (int i = 0; i < 600; ++i) {
            QElapsedTimer t;
            t.start();
            c.Results().HandleResultMessage(messages[size_t(i) % messages.size()]);
            // The shown grid painted at once, all of it: more than the changed cells need.
            QCoreApplication::sendPostedEvents();
            // A scroll area draws its contents on the viewport, so that is the widget to repaint.
            shown->viewport()->repaint();
            each.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        bench::Report(pointTable ? "one result message, point table repainted whole"
                                 : "one result message, live grid repainted whole",
                      each, "p99 < 16 ms (no dropped frame)");
    }
    std::printf("live grid after the messages: %s | %s | %s\n",
                qPrintable(window.GridTest()->CellText(0, 1)),
                qPrintable(window.GridTest()->CellText(1, 1)),
                qPrintable(window.GridTest()->CellText(2, 1)));
    c.TestWindow().BView1Click(false);
    bool stopped = false;
    // Connected before the stop is requested, so that a signal sent during the call itself is not
    // missed.
    QObject::connect(&c.Run(), &execution::RunControl::stopSequenceDone, [&] { stopped = true; });
    c.Run().AStopExecute();
    bench::WaitFor([&] { return stopped; }, 10000);

    // The shown, connected window left alone; quitting closes it without the archive question.
    c.Session().setArchiveSaved(true);
    // The 50 ms timer that answers boxes is still running, so its wake-ups are part of the idle
    // figure.
    const double cpu0 = bench::CpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double cpu = bench::CpuSeconds() - cpu0;
    // The real elapsed time is the divisor, as the loop may end a little later than asked: 0.05 s
    // of CPU in 10 s is 0.50 %.
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    std::printf("idle shown connected test window: %.3f s CPU in %.1f s = %.2f %% of a core\n", cpu,
                seconds, 100.0 * cpu / seconds);
    window.close();
    program.MainWindow()->close();
    sim.terminate();
    // The wait lets the process end before its QProcess object is destroyed.
    sim.waitForFinished(5000);
    return 0;
}
