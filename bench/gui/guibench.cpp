// Start-up of the program to a shown main window whose port is open and whose reset ">" went
// out, on a database file with 100 000 archived result rows, against provixm-standsim; then the
// CPU the connected main window uses while the operator does nothing.
// Run by hand: provixm-bench-gui [start-ups] [idle seconds]
#include "benchsupport.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/standcontroller.h"
#include "gui/app/provixmapp.h"
#include "gui/app/singleinstance.h"
#include "gui/app/tfmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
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

// Binds by position and runs the statement. A prepared query is used again and again this way,
// each call replacing the values of the one before.
bool bind(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return q.exec();
}

// 3 334 archived tests of three meters with ten points each: 100 020 TResult rows.
bool buildFile(const QString& file) {
    QString error;
    if (!data::DbFile::Init(file, true, &error) ||
        !data::DbConnection::Open(file, "bench-fill", &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return false;
    }
    {
        // The handle and the queries live in this inner block so that they are gone before Close
        // below. Qt expects no handle or query to be left on a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::database("bench-fill");
        // A single transaction for the whole fill, since a commit per insert would make building
        // the file very slow.
        db.transaction();
        QSqlQuery m(db), p(db), r(db);
        m.prepare("insert into TMeasure (PDate, PPointerTip, PPointerTest) values (?, 1, 1)");
        p.prepare("insert into TPositionCH (PSecIndex, PPositionCh, PNumber, PTotal) "
                  "values (?, ?, ?, 1)");
        r.prepare("insert into TResult (PSecIndex, PPointNumber, PPersentU, PPhaseUA, PPhaseUB, "
                  "PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PMeasure, "
                  "PSKOMeasure, PMeasureMax, PMeasureMin, PCountMeasure, PTimeS, PAngle) values "
                  "(?, ?, 100, 1, 1, 1, 100, 1, 1, 1, '0.5 L', 0.12, 0.01, 1, -1, 3, '5', 60)");
        int results = 0;
        // Stops on the number of rows: 3 333 tests give 99 990, still under the limit, so one more
        // is written.
        for (int test = 0; results < 100000; ++test) {
            bind(m, {QStringLiteral("2025-01-01T10:00:00")});
            const qint64 mk = m.lastInsertId().toLongLong();
            for (int ch = 1; ch <= 3; ++ch) {
                bind(p, {mk, ch, QStringLiteral("%1-%2").arg(test).arg(ch)});
                const qint64 pk = p.lastInsertId().toLongLong();
                for (int point = 1; point <= 10; ++point, ++results)
                    bind(r, {pk, point});
            }
        }
        if (!db.commit())
            return false;
    }
    data::DbConnection::Close("bench-fill");
    return true;
}

// Both times count from the same start, in milliseconds. A value still at -1 means that the state
// was not reached in time or that Create failed, and main then gives up.
struct StartUp {
    double connectedMs = -1; // shown, port open, ">" written
    double modeMs = -1;      // the stand's mode report shown in Lmode
};

// Times one start-up, from reading the settings to the stand's mode being known, then closes the
// program again. The figure covers constructing the application object, Create and Show, but not
// QApplication, which already exists. On a normal return keep is empty again.
StartUp startOnce(const QString& db, const QString& ini, std::unique_ptr<gui::ProvixmApp>& keep) {
    StartUp s;
    QElapsedTimer t;
    t.start();
    data::SettingsAccessor settings(ini);
    gui::ProvixmApp::Options options;
    options.databaseFile = db;
    options.settings = &settings;
    auto app = std::make_unique<gui::ProvixmApp>(options);
    if (!app->Create())
        return s;
    bool connected = false;
    bool resetSent = false;
    // Connected after Create, which gives the main window and the link, and before Show, so that
    // signals sent while the window is being shown are not missed.
    QObject::connect(app->MainWindow(), &gui::TFMain::formShown,
                     [&connected](bool ok) { connected = ok; });
    // Once ">" has been seen the flag stays set, whatever commands follow it.
    QObject::connect(&app->Controller().Link(), &link::StandLink::commandTransmitted,
                     [&resetSent](const QByteArray& c) { resetSent = resetSent || c == ">"; });
    app->Show();
    if (bench::WaitFor([&] { return connected && resetSent; }, 10000))
        s.connectedMs = double(t.nsecsElapsed()) / 1e6;
    // AHand becoming enabled is taken as the sign that the mode report has arrived. This wait
    // begins after the first one ends, so modeMs is never below a reached connectedMs.
    if (bench::WaitFor([&] { return app->Controller().Session().AHand.Enabled(); }, 10000))
        s.modeMs = double(t.nsecsElapsed()) / 1e6;
    // Shutting down comes after both times are taken and so is in neither. The program must be
    // destroyed before this function returns, because it was given a pointer to the local settings
    // and the connected lambdas refer to local flags.
    keep = std::move(app);
    keep->MainWindow()->close();
    keep.reset();
    return s;
}

} // namespace

int main(int argc, char* argv[]) {
    // Only set when the variable is empty, so a run on a real display stays possible. It must come
    // before QApplication, which picks the platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    gui::ProvixmApp::UseDecimalPoint();
    // At least one run: atoi gives 0 for text that is not a number, and max turns that into 1.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    QTemporaryDir dir;
    const QString db = dir.filePath("ProvixMDB.sqlite");
    const QString ini = dir.filePath("settings.ini");
    std::printf("building a database file with 100 020 archived result rows...\n");

    QProcess sim;
    // Only stderr is passed through. Stdout stays with this process, because the simulator's port
    // is read from it below.
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(STANDSIM_EXE), {"--mode-byte", "7"});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    // The first line the simulator prints is the name of its pseudo-terminal. It goes into the
    // settings as the port, so the program connects there instead of to a real stand.
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();
    {
        // The inner block matters: QSettings writes its values out at the latest when it is
        // destroyed, so the file is complete before SettingsAccessor reads it.
        QSettings raw(ini, QSettings::IniFormat);
        raw.setValue("confStend/ComNo", pty);
        raw.setValue("confStend/tipf", 1);
        raw.setValue("confStend/test", 1);
        raw.setValue("confStend/ch1", "1");
    }

    // Times QApplication alone, as startOnce cannot see that part. It is printed next to the first
    // start-up.
    QElapsedTimer cold;
    cold.start();
    QApplication app(argc, argv);
    const double appMs = double(cold.nsecsElapsed()) / 1e6;
    if (!buildFile(db))
        return 1;
    gui::SingleInstance instance(dir.path());
    instance.TryLock();

    std::vector<double> connected, mode;
    std::unique_ptr<gui::ProvixmApp> keep;
    for (int i = 0; i < runs; ++i) {
        const StartUp s = startOnce(db, ini, keep);
        // One failed start-up ends the whole run, so the summary never mixes in a -1.
        if (s.connectedMs < 0 || s.modeMs < 0) {
            std::fprintf(stderr, "start-up %d did not connect\n", i + 1);
            return 1;
        }
        // The first run is printed separately because it is slower than the later ones, but it
        // still counts in the summary below.
        if (i == 0)
            std::printf("first start-up (cold caches, fonts, styles):    connected %.1f ms, "
                        "mode shown %.1f ms; QApplication itself %.1f ms\n",
                        s.connectedMs, s.modeMs, appMs);
        connected.push_back(s.connectedMs);
        mode.push_back(s.modeMs);
    }
    bench::Report("start-up to shown and connected (\">\" written)", connected);
    bench::Report("start-up to the stand's mode in Lmode", mode);

    // The connected main window left alone.
    std::unique_ptr<gui::ProvixmApp> idle;
    {
        // Must outlive the program object that holds its pointer, hence idle.reset() before this
        // block ends.
        auto settings = std::make_unique<data::SettingsAccessor>(ini);
        gui::ProvixmApp::Options options;
        options.databaseFile = db;
        options.settings = settings.get();
        idle = std::make_unique<gui::ProvixmApp>(options);
        idle->Create();
        idle->Show();
        // The count starts once the mode has arrived, so that the work of connecting is not taken
        // for idle use.
        bench::WaitFor([&] { return idle->Controller().Session().AHand.Enabled(); }, 10000);
        // Covers all threads of this process. The simulator is a process of its own and its CPU
        // time is not included.
        const double cpu0 = bench::CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(idleSeconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
        const double cpu = bench::CpuSeconds() - cpu0;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        // Share of one core: 0.05 s of CPU in 10 s would print as 0.50 %.
        std::printf("idle connected main window: %.3f s CPU in %.1f s = %.2f %% of a core\n", cpu,
                    seconds, 100.0 * cpu / seconds);
        // The window goes before the simulator is stopped, so the program does not see its port
        // disappear.
        idle->MainWindow()->close();
        idle.reset();
    }
    sim.terminate();
    sim.waitForFinished(5000);
    return 0;
}
