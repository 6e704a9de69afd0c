/*
 * Builds a stand, a controller and a database for each test and drives them through a run. SetUp
 * makes the database file, AddProgram fills it, and one of the two connect methods creates the
 * stand and then the controller on it before both meet in Open. From then on a test makes progress
 * only while WaitUntil runs the event loop, which also delivers the signals that set the finished
 * and stopDone flags.
 */
#include "standrunfixture.h"

#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"

#include <QEventLoop>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

namespace provixm::testsupport {

void StandRunFixture::SetUp() {
    ASSERT_TRUE(dir.isValid());
    db = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
    QString error;
    ASSERT_TRUE(data::DbFile::Init(db, true, &error)) << error.toStdString();
}

void StandRunFixture::TearDown() {
    // The controller goes first because it works on the stand or the simulator's port, which must
    // outlive it.
    c.reset();
    stand.reset();
    sim.reset();
}

void StandRunFixture::AddProgram(const QString& name, const std::vector<ProgramPoint>& points) {
    const QString connection = QStringLiteral("e2e-writer");
    {
        // The inner block ends every query and database handle before Close, since Qt connections
        // must not be removed while in use.
        QString error;
        ASSERT_TRUE(data::DbConnection::Open(db, connection, &error)) << error.toStdString();
        QSqlDatabase d = QSqlDatabase::database(connection);
        QSqlQuery q(d);
        q.prepare(QStringLiteral("INSERT INTO TTest (PNameTable, PDescription) VALUES (?, ?)"));
        q.addBindValue(name);
        q.addBindValue(name);
        ASSERT_TRUE(q.exec());
        const qint64 key = q.lastInsertId().toLongLong();
        int number = 0;
        for (const ProgramPoint& p : points) {
            // Numbers go in tens: the third point is stored with PNumPoint 3 and PNumPoint1 30.
            number += 10;
            // Zero current switches off only the current phases; the voltage phases are fixed at 1
            // in the statement.
            const int on = p.perI == 0 ? 0 : 1;
            QSqlQuery i(d);
            i.prepare(QStringLiteral(
                "INSERT INTO TTestPoint (PSecIndex, PNumPoint, PNumPoint1, PPersentU, PPhaseUA, "
                "PPhaseUB, PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PLC, "
                "PFrequency, PTimeS, PMeasureMax, PMeasureMin, PCountMeasure, PMode, PEnergy, "
                "PTarif) VALUES (?, ?, ?, ?, 1, 1, 1, ?, ?, ?, ?, ?, ?, 50, ?, ?, ?, ?, ?, ?, "
                "'')"));
            // Values bind by position, so this order must match the placeholders; the literals for
            // the voltage phases, frequency and tariff take no value here.
            for (const QVariant& v :
                 {QVariant(key), QVariant(number / 10), QVariant(number), QVariant(p.perU),
                  QVariant(p.perI), QVariant(on), QVariant(on), QVariant(on), QVariant(p.km),
                  QVariant(p.lc), QVariant(p.timeS), QVariant(p.max), QVariant(p.min),
                  QVariant(p.count), QVariant(p.mode), QVariant(p.energy)})
                i.addBindValue(v);
            ASSERT_TRUE(i.exec());
        }
    }
    data::DbConnection::Close(connection);
}

bool StandRunFixture::Connect(const QStringList& simArgs) {
    sim = std::make_unique<SimulatorProcess>(
        QStringList{QStringLiteral("--time-scale"), QString::number(kScale)} + simArgs);
    if (!sim->ok())
        return false;
    c = std::make_unique<execution::StandController>(op);
    return Open(sim->path(), kScale);
}

bool StandRunFixture::ConnectInProcess(const SimulatedStandPort::Options& options) {
    stand = std::make_unique<SimulatedStandPort>(options);
    c = std::make_unique<execution::StandController>(op, *stand);
    return Open(stand->ComNo(), kInProcessScale);
}

SimulatedStandPort::Options StandRunFixture::StandErring(std::array<double, 3> errors) {
    SimulatedStandPort::Options o;
    o.TimeScale = kInProcessScale;
    // Index 0 is filler so that the index equals the place: {0.5, -0.2, 1} becomes {0, 0.5, -0.2,
    // 1}.
    o.Results.Errors = {0, errors[0], errors[1], errors[2]};
    return o;
}

bool StandRunFixture::Open(const QString& portName, double timeScale) {
    // The factor and both signal handlers are in place before Connect, so the first exchange
    // already runs at the test's pace.
    S().Time.factor = timeScale;
    QObject::connect(&Run(), &execution::RunControl::testFinished, [this] { finished = true; });
    QObject::connect(&Run(), &execution::RunControl::stopSequenceDone, [this] { stopDone = true; });
    if (!c->OpenDatabase(db) || !c->Connect(portName))
        return false;
    return WaitUntil([this] { return S().AAutoMistake.Enabled(); }, 10000);
}

QJsonObject StandRunFixture::StandState() const {
    return stand ? stand->Menu().view().toJson() : sim->state();
}

bool StandRunFixture::WaitUntil(const std::function<bool()>& done, int ms) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(10);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    // The condition is asked once more after the loop, so one that becomes true right at the
    // deadline still counts.
    return done();
}

bool StandRunFixture::StartMode(int workingMode, const QString& program, std::array<bool, 3> places,
                        const QString& type) {
    if (!c->SelectTip(type) || !c->SelectTest(program))
        return false;
    c->Window().SetCBUseCh(places);
    // Modes other than 1 start the error measurement; the regime is chosen only once that start
    // has succeeded.
    const bool ok =
        workingMode == 1 ? c->Modes().AAutoRegulExecute() : c->Modes().AAutoMistakeExecute();
    return ok && c->Modes().SelectRegime(session::Regime::MeterError);
}

} // namespace provixm::testsupport
