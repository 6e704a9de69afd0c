// Arbitrary stand bytes through StandLink's reader and HandleMessage into the result
// dispatcher, with a test running. The first bytes choose the set-up:
//   0: working mode (0..3)      1: ResultKind (0..9)
//   2: places in use (bits 0..2), the operator's yes (bit 3), readings given (bit 4)
//   3: the reply key the queue waits for (none, the mode keys, "T", "0", "ERR")
//   4: PMode of the current point (bits 0..2), measurements per point (bits 3..5, plus one)
// The rest arrives on the port in one piece. Every wait is left pending: no timer fires.

#include "memoryport.h"
#include "quietcontrol.h"
#include "quietoperator.h"

#include "core/data/testpoint.h"
#include "core/execution/messagerules.h"
#include "core/link/cp1251.h"
#include "core/link/standlink.h"
#include "core/results/resultdispatcher.h"
#include "core/session/session.h"

#include <QCoreApplication>
#include <array>
#include <cstddef>
#include <cstdint>

using provixm::session::WorkingMode;

using namespace provixm;

namespace {

constexpr std::size_t kSetupBytes = 5;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "fuzz_standlink";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QByteArray awaitedKey(std::uint8_t choice) {
    static const std::array<QByteArray, 12> keys = {
        QByteArray(), "CP", "CE", "SCEI", link::cp1251("ЧC1"), "CC1", link::cp1251("ПHЧ"), "CLB",
        "EL",         "T",  "0",  "ERR"};
    return keys[choice % keys.size()];
}

QVector<data::TestPoint> programRows(int currentMode, int countMeasure) {
    QVector<data::TestPoint> rows;
    for (int i = 1; i <= 3; ++i) {
        data::TestPoint p;
        p.PNumPoint1 = i;
        p.PNumPointBuf = i * 10;
        p.PMode = provixm::data::PointKindFromNumber(i == 1 ? currentMode : 0);
        p.PPersentU = 100;
        p.PPersentI = 100;
        p.PPhaseUA = p.PPhaseUB = p.PPhaseUC = true;
        p.PPhaseIA = p.PPhaseIB = p.PPhaseIC = true;
        p.PTimeS = 10;
        p.PCountMeasure = countMeasure;
        p.PMeasureMax = 1;
        p.PMeasureMin = -1;
        p.PEnergy = 0.5;
        rows.append(p);
    }
    return rows;
}

// The link and the dispatcher wired as the test window wires them, over the in-memory port.
struct FuzzStand {
    FuzzStand() {
        session.Time.factor = 0;
        port.SetComNo("fuzz");
        port.Open();
        using link::StandLink;
        using results::ResultDispatcher;
        QObject::connect(&rules, &execution::MessageRules::resultReceived, &dispatcher,
                         &ResultDispatcher::HandleResultMessage);
        QObject::connect(&link, &StandLink::standErrorReceived, &dispatcher,
                         &ResultDispatcher::HandleStandError);
        QObject::connect(&link, &StandLink::standModeReceived, &dispatcher,
                         &ResultDispatcher::ShowStandMode);
        QObject::connect(&link, &StandLink::errorDisplayCleared, &dispatcher,
                         &ResultDispatcher::ClearErrorDisplay);
    }

    void startTest(const std::uint8_t* setup) {
        session::Session& s = session;
        s.setWorkingMode(provixm::session::WorkingModeFromNumber(setup[0] % 4));
        ui.yes = setup[2] & 0x08;
        ui.readings = setup[2] & 0x10;
        s.Stend.ChannelInUse = {bool(setup[2] & 1), bool(setup[2] & 2), bool(setup[2] & 4)};
        s.Stend.Unom = 57.7;
        s.Stend.Inom = 5;
        s.Stend.Imax = 10;
        s.Stend.ReductRate = 0.5;
        s.Stend.ReductRateUnit = 3;
        s.Stend.AccuracyClass = 1;
        s.RBMeasureCH.SetChecked(true);
        s.StandState.ErrorMax = 1;
        s.StandState.ErrorMin = -1;
        if (s.WorkingMode() == WorkingMode::Manual) {
            s.setCurrentPointMode(provixm::data::PointKind::CountingDevice);
            s.resizeResults(1);
            s.ResetAllResults();
        } else {
            const auto rows = programRows(setup[4] & 7, ((setup[4] >> 3) & 7) + 1);
            s.Points.SetRows(rows);
            s.setCurrentPointMode(rows[0].PMode);
            s.setCurrentRowMode(rows[0].PMode);
            s.resizeResults(int(rows.size()) + 1);
            s.BuildPointTable();
            s.ResetAllResults();
            s.LayoutGridTestWithHeaders();
            s.ANext.SetEnabled(true);
        }
        s.setTestRunning(true);
        s.AStop.SetEnabled(true);
        // Set after the run starts: the first reply key may change it again.
        s.setResultKind(provixm::session::ResultKindFromNumber(setup[1] % 10));
        const QByteArray key = awaitedKey(setup[3]);
        if (!key.isEmpty())
            link.Enqueue({"mode", key});
    }

    QuietOperator ui;
    session::Session session{ui};
    MemoryPort port;
    link::StandLink link{port, session.Time};
    execution::MessageRules rules{session, link};
    QuietControl control{session};
    results::ResultDispatcher dispatcher{session, link, control};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSetupBytes)
        return 0;
    application();
    {
        FuzzStand stand;
        stand.startTest(data);
        stand.port.inject(QByteArray(reinterpret_cast<const char*>(data + kSetupBytes),
                                     qsizetype(size - kSetupBytes)));
    }
    // Deferred deletions and queued calls of this input go before the next one starts.
    QCoreApplication::sendPostedEvents();
    return 0;
}
