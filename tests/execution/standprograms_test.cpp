// Every first-point program and every transition of the meter error regime, sent by the real
// stand link to the simulator's stand in this process at two paces of the stand: each queue
// drains (every awaited key arrives) and the stand's source is then the point's.

#include "simulatedstandport.h"
#include "standconnection.h"

#include "core/data/phasemask.h"
#include "core/data/testpoint.h"
#include "core/execution/firstpointprograms.h"
#include "core/execution/nextpointprograms.h"
#include "core/execution/pointparameters.h"
#include "core/link/cp1251.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace provixm::execution::testing {

using data::PointKind;
using session::WorkingMode;
using testsupport::SimulatedStandPort;
using testsupport::StandConnection;
namespace {

using execution::PointParameters;
using link::cp1251;

constexpr double kTimeFactor = 0.02;

// The stand's pace against the link's waits: as on the pty, and three times quicker (a slower
// stand is the run control's case, with these programs run through it).
class CommandPrograms : public ::testing::TestWithParam<double> {};

// The simulator's stand in this process, its measuring periods at 1/100 of their length times
// the pace, with the program's link on it.
struct Stand {
    explicit Stand(double pace) : port(options(pace)), c(kTimeFactor, port) {}
    static SimulatedStandPort::Options options(double pace) {
        SimulatedStandPort::Options o;
        o.TimeScale = 0.01 * pace;
        o.Results.Seed = 1;
        return o;
    }
    // What the simulator's state file would show.
    QJsonObject state() const { return port.Menu().view().toJson(); }
    bool open() { return c.open(port.ComNo()); }

    SimulatedStandPort port;
    StandConnection c;
};

// What the stand's source must be once a program has run.
struct Source {
    double voltage = 0;
    double current = 0;
    int phases = 128;
    double km = 1;
    QString lc = "none";
    double frequency = 50;
    bool externalSync = false;
};

QString lcText(double km, int lc) {
    return std::abs(km) == 1 ? "none" : lc == 1 ? "L" : "C";
}

Source sourceOf(const PointParameters& p, int phases) {
    Source s;
    s.voltage = p.Unom * p.PercentU / 100;
    s.current = p.Inom * p.PercentI / 100;
    s.phases = phases;
    s.km = p.Km;
    s.lc = lcText(p.Km, p.LC);
    s.frequency = p.Frequency;
    s.externalSync = p.ExternalSync;
    return s;
}

bool near(const QJsonValue& v, double expected) {
    return std::abs(v.toDouble() - expected) < 1e-9;
}

bool sourceIs(const QJsonObject& st, const Source& s) {
    return near(st["voltage"], s.voltage) && near(st["current"], s.current) &&
           st["PhaseMask"].toInt() == s.phases && near(st["Km"], s.km) &&
           st["LC"].toString() == s.lc && st["ExternalSync"].toBool() == s.externalSync &&
           (s.externalSync || near(st["Frequency"], s.frequency));
}

// The stand takes the last byte with the last answer: wait for it, then compare field by field
// so that a failure names the field.
void expectSource(const Stand& sim, StandConnection& c, const Source& s) {
    c.waitFor([&] { return sourceIs(sim.state(), s); }, 5000);
    const QJsonObject st = sim.state();
    EXPECT_DOUBLE_EQ(st["voltage"].toDouble(), s.voltage);
    EXPECT_DOUBLE_EQ(st["current"].toDouble(), s.current);
    EXPECT_EQ(st["PhaseMask"].toInt(), s.phases);
    EXPECT_DOUBLE_EQ(st["Km"].toDouble(), s.km);
    EXPECT_EQ(st["LC"].toString(), s.lc);
    EXPECT_EQ(st["ExternalSync"].toBool(), s.externalSync);
    if (!s.externalSync) {
        EXPECT_DOUBLE_EQ(st["Frequency"].toDouble(), s.frequency);
    }
}

bool isEnergyEnd(int type, const QByteArray& text) {
    return type == 8 && text.startsWith('E');
}
// "ЧC3 E" or "CC3 E": the sensitivity or creep test is over.
bool isPulseTestEnd(int type, const QByteArray& text) {
    return type == 8 && text.contains("C3") && text.endsWith('E');
}

PointParameters basePoint() {
    PointParameters p;
    p.Inom = 5;
    p.PercentI = 100;
    p.Km = 1;
    p.Unom = 57.7;
    p.PercentU = 100;
    p.Frequency = 50;
    p.PhaseMask = 128;
    p.TimeS = 10;
    p.MeterConstant = 0.5;
    p.EnergyWh = 50;
    p.ErrorMax = 1;
    p.ErrorMin = -1;
    return p;
}

enum class First { Power, Calibrator, Energy, Converter, MeterError };

bool runFirst(First program, execution::FirstPointPrograms& programs, const PointParameters& p) {
    switch (program) {
    case First::Power:
        return programs.StartPowerMeasurement(p);
    case First::Calibrator:
        return programs.StartCalibrator(p);
    case First::Energy:
        return programs.StartEnergyOutput(p);
    case First::Converter:
        return programs.StartConverterError(p);
    case First::MeterError:
        return programs.StartMeterError(p);
    }
    return false;
}

struct FirstCase {
    const char* name;
    First program;
    std::function<void(PointParameters&)> setup;
    int resultKind; // set by the program's final key
    // The steady regime the stand stays in; none for a run that ends by itself.
    const char* regime;
    std::function<void(const QJsonObject&)> check = nullptr;
    std::function<bool(int, const QByteArray&)> runEnd = nullptr;
};

TEST_P(CommandPrograms, EveryFirstPointProgramDrainsAndSetsTheSource) {
    const FirstCase cases[] = {
        {"power, 0.5 L, 10 s, fictive load", First::Power,
         [](PointParameters& p) {
             p.Km = 0.5;
             p.LC = 1;
             p.TimeChoice = 1;
             p.Fictive = true;
             p.Unom = 220;
         },
         1, "power",
         [](const QJsonObject& st) {
             EXPECT_EQ(st["TimeChoice"].toInt(), 1);
             EXPECT_TRUE(st["Fictive"].toBool());
         }},
        {"calibrator, -1, phase A off, measured display", First::Calibrator,
         [](PointParameters& p) {
             p.Km = -1;
             p.PercentU = 80;
             p.Inom = 1;
             p.PercentI = 50;
             p.PhaseMask = data::PhaseMask(false, true, true, false, true, true);
             p.KalibView = 1;
         },
         7, "calibrator", [](const QJsonObject& st) { EXPECT_EQ(st["KalibView"].toInt(), 1); }},
        {"energy output at 200.5 % of 5 A", First::Energy,
         [](PointParameters& p) {
             p.PercentI = 200.5;
             p.EnergyWh = 12.5;
         },
         8, nullptr,
         [](const QJsonObject& st) { EXPECT_DOUBLE_EQ(st["EnergyWh"].toDouble(), 12.5); },
         isEnergyEnd},
        {"converter, external sync, third range", First::Converter,
         [](PointParameters& p) {
             p.ExternalSync = true;
             p.Diapason = 3;
             p.Km = 0.8;
             p.LC = 2;
         },
         6, "converter", [](const QJsonObject& st) { EXPECT_EQ(st["Range"].toInt(), 3); }},
        {"meter error, low-frequency outputs, 55 Hz, 0.5 L", First::MeterError,
         [](PointParameters& p) {
             p.Frequency = 55;
             p.PercentI = 10;
             p.Km = 0.5;
             p.LC = 1;
             p.MeterConstant = 1.25;
         },
         2, "error",
         [](const QJsonObject& st) {
             EXPECT_EQ(st["telemetry"].toString(), "low-frequency");
             EXPECT_DOUBLE_EQ(st["MeterConstant"].toDouble(), 1.25);
             EXPECT_DOUBLE_EQ(st["TimeS"].toDouble(), 10);
         }},
        {"meter error, high-frequency output, unity at 0.5 A", First::MeterError,
         [](PointParameters& p) {
             p.Inom = 0.5;
             p.OutTelem = 1;
             p.TimeS = 5;
         },
         2, "error",
         [](const QJsonObject& st) {
             EXPECT_EQ(st["telemetry"].toString(), "high-frequency");
             EXPECT_DOUBLE_EQ(st["TimeS"].toDouble(), 5);
         }},
        {"meter error, manual output, -1", First::MeterError,
         [](PointParameters& p) {
             p.OutTelem = 2;
             p.Km = -1;
         },
         3, "manual-error",
         [](const QJsonObject& st) { EXPECT_EQ(st["telemetry"].toString(), "manual"); }},
        {"meter error at 0.4 %: sensitivity test", First::MeterError,
         [](PointParameters& p) {
             p.PercentI = 0.4;
             p.TimeS = 1;
         },
         4, nullptr, nullptr, isPulseTestEnd},
        {"meter error at 0 %: creep test", First::MeterError,
         [](PointParameters& p) {
             p.PercentI = 0;
             p.PercentU = 115;
             p.TimeS = 1;
         },
         5, nullptr, nullptr, isPulseTestEnd},
    };
    for (const FirstCase& k : cases) {
        SCOPED_TRACE(k.name);
        Stand sim(GetParam());
        StandConnection& c = sim.c;
        c.session.setWorkingMode(WorkingMode::Adjustment);
        ASSERT_TRUE(sim.open());
        PointParameters p = basePoint();
        k.setup(p);

        execution::FirstPointPrograms programs(c.link.queue(), c.session);
        ASSERT_TRUE(runFirst(k.program, programs, p));
        ASSERT_TRUE(c.waitIdle()) << c.describe();
        EXPECT_EQ(provixm::session::ToNumber(c.session.ResultKind()), k.resultKind);

        expectSource(sim, c, sourceOf(p, p.PhaseMask));
        const QJsonObject st = sim.state();
        if (k.regime) {
            EXPECT_EQ(st["regime"].toString(), k.regime);
        }
        if (k.check)
            k.check(st);
        if (k.runEnd) {
            EXPECT_GE(c.waitForMessage(k.runEnd), 0) << c.describe();
        }
        EXPECT_EQ(st["resets"].toInt(), 1);
    }
}

// The rows of the run control's transition table in the meter error regime.
enum class Row {
    First = 0,                  // the first point's program
    ErrorToCounter = 1,         // R 2, K 3
    ErrorToAdditional = 2,      // R 2, I% < 1
    AdditionalToAdditional = 3, // R 4 or 5, I% < 1
    CounterToAdditional = 4,    // R 9, I% < 1
    SensitivityToError = 5,     // R 4, I% > 1
    CreepToError = 6,           // R 5, I% > 1
    CounterToError = 7,         // R 9, K 0
    AdditionalToCounter = 8,    // R 4 or 5, K 3
    CounterToCounter = 9,       // R 9, K 3
    ErrorToError = 10,          // otherwise
};

struct ChainStep {
    Row row;
    data::TestPoint point;
    int phases = -1; // the stand's phases afterwards, when not the point's
};

data::TestPoint point(int mode, double percentI, int timeS) {
    data::TestPoint r;
    r.PMode = provixm::data::PointKindFromNumber(mode);
    r.PPersentI = percentI;
    r.PPersentU = 100;
    r.PPhaseUA = r.PPhaseUB = r.PPhaseUC = true;
    r.PPhaseIA = r.PPhaseIB = r.PPhaseIC = true;
    r.PTimeS = timeS;
    r.PCountMeasure = 1;
    r.PMeasureMax = 1;
    r.PMeasureMin = -1;
    return r;
}
data::TestPoint errorPoint(double percentI, double km = 1, int lc = 0) {
    data::TestPoint r = point(0, percentI, 10);
    r.PKM = km;
    r.PLC = lc;
    return r;
}
data::TestPoint sensitivityPoint(double percentI) {
    return point(1, percentI, 1);
}
data::TestPoint creepPoint(int percentU) {
    data::TestPoint r = point(2, 0, 1);
    r.PPersentU = percentU;
    return r;
}
data::TestPoint counterPoint(double percentI, double kWh) {
    data::TestPoint r = point(3, percentI, 10);
    r.PEnergy = kWh;
    return r;
}

// The stand's result kind after a point of this kind: 2 error, 4 sensitivity, 5 creep, 9 a
// counting device test that has finished.
int resultKindAfter(const data::TestPoint& r) {
    if (r.PMode == PointKind::CountingDevice)
        return 9;
    if (r.PPersentI == 0)
        return 5;
    if (r.PPersentI < 1)
        return 4;
    return 2;
}

// Runs the points in order as the run control of the adjustment mode does: the first by its
// program, each next one by the named row; the "send" steps go out at once by Transmit.
// A counting device test always runs to its end; a sensitivity or creep test does when
// finishPulseTests, else the next point is sent while it runs.
void runChain(double pace, const std::vector<ChainStep>& chain, bool finishPulseTests = true) {
    Stand sim(pace);
    StandConnection& c = sim.c;
    session::Session& s = c.session;
    s.setWorkingMode(WorkingMode::Adjustment);
    s.Stend.Unom = 57.7;
    s.Stend.Inom = 5;
    s.Stend.ReductRate = 0.5;
    s.Stend.ReductRateUnit = 3;
    s.Stend.ChannelInUse = {true, true, true};
    ASSERT_TRUE(sim.open());

    QVector<data::TestPoint> rows;
    for (const ChainStep& step : chain) {
        rows.append(step.point);
        rows.back().PNumPoint1 = int(rows.size());
    }
    s.Points.SetRows(rows);
    execution::RegimeChoices choices;
    choices.Regim = execution::Regime::MeterError;

    for (int i = 0; i < int(chain.size()); ++i) {
        const ChainStep& step = chain[size_t(i)];
        SCOPED_TRACE("point " + std::to_string(i + 1) + ", row " + std::to_string(int(step.row)));
        s.Points.SetCurrentIndex(i);
        const data::TestPoint& row = rows[i];
        s.setCurrentRowMode(row.PMode);
        const PointParameters p = ReadProgramPointParameters(
            row, s.Stend, choices, provixm::session::WorkingMode::Adjustment);
        const int R = i > 0 ? resultKindAfter(rows[i - 1]) : 0;
        const int K = provixm::data::ToNumber(row.PMode);
        const int from = int(c.received.size());

        execution::FirstPointPrograms first(c.link.queue(), s);
        execution::NextPointPrograms next(c.link.queue(), s);
        bool d = false;
        switch (step.row) {
        case Row::First:
            // The first-point programs end with their own key.
            ASSERT_TRUE(K == 3 ? first.StartEnergyOutput(p) : first.StartMeterError(p));
            break;
        case Row::ErrorToCounter:
        case Row::AdditionalToCounter:
            d = next.NextCountingDevicePoint(p, rows, i);
            break;
        case Row::ErrorToAdditional:
            d = next.ErrorToAdditionalTest(p);
            break;
        case Row::AdditionalToAdditional:
            c.link.Transmit("?");
            d = next.StartAdditionalTest(p, (R == 5 && K == 2) || (R == 4 && K == 1));
            break;
        case Row::CounterToAdditional:
            c.link.Transmit("?");
            c.link.Transmit("=");
            d = next.StartAdditionalTest(p, false);
            break;
        case Row::SensitivityToError:
        case Row::CreepToError:
            d = next.ReturnToErrorMeasurement(p);
            break;
        case Row::CounterToError:
            c.link.Transmit("?");
            c.link.Transmit("=");
            d = next.ReturnToErrorMeasurement(p);
            break;
        case Row::CounterToCounter:
            d = next.NextEnergyPoint(p);
            break;
        case Row::ErrorToError:
            next.NextMeterErrorPoint(p);
            break;
        }
        if (d) {
            const double percentI = s.StandState.PercentI;
            const QByteArray key = percentI == 0  ? QByteArray("CC1")
                                   : percentI < 1 ? cp1251("ЧC1")
                                   : K == 3       ? QByteArray("EL")
                                                  : QByteArray("CE");
            c.link.Enqueue({"mode", key});
        }
        ASSERT_TRUE(c.waitIdle()) << c.describe();
        const int kind = resultKindAfter(row);
        EXPECT_EQ(provixm::session::ToNumber(c.session.ResultKind()), kind == 9 ? 8 : kind);

        Source source = sourceOf(p, step.phases >= 0 ? step.phases : p.PhaseMask);
        if (K == 3 && step.row != Row::First) {
            // The counting device programs leave the power factor as it was.
            source.km = s.StandState.Km;
            source.lc = lcText(s.StandState.Km, s.StandState.LC);
        }
        expectSource(sim, c, source);
        const QJsonObject st = sim.state();
        // What the programs recorded is what the stand is set to: the next point's program
        // sends only what differs from it.
        EXPECT_DOUBLE_EQ(st["Km"].toDouble(), s.StandState.Km);
        EXPECT_EQ(st["LC"].toString(), lcText(s.StandState.Km, s.StandState.LC));
        EXPECT_EQ(st["PhaseMask"].toInt(), s.StandState.PhaseMask);
        EXPECT_DOUBLE_EQ(st["Frequency"].toDouble(), s.StandState.Frequency);
        EXPECT_EQ(st["resets"].toInt(), 1) << "only the first point resets the stand";
        if (K == 0) {
            // The stand's own answer to the last key may come a moment before its measuring
            // screen is up when the machine is loaded.
            EXPECT_TRUE(
                c.waitFor([&sim] { return sim.state()["regime"].toString() == "error"; }, 5000))
                << sim.state()["regime"].toString().toStdString();
        }
        if (K == 3) {
            EXPECT_DOUBLE_EQ(st["EnergyWh"].toDouble(), p.EnergyWh);
        }
        if (K == 0 || K == 3) {
            EXPECT_DOUBLE_EQ(st["MeterConstant"].toDouble(), p.MeterConstant);
        }

        if (K == 3) {
            ASSERT_GE(c.waitForMessage(isEnergyEnd, from), 0) << c.describe();
        } else if ((kind == 4 || kind == 5) && finishPulseTests) {
            ASSERT_GE(c.waitForMessage(isPulseTestEnd, from), 0) << c.describe();
        }
    }
}

TEST_P(CommandPrograms, ErrorSensitivityCreepErrorCounterCounterError) {
    runChain(GetParam(), {
        {Row::First, errorPoint(100)},
        {Row::ErrorToAdditional, sensitivityPoint(0.4)},
        {Row::AdditionalToAdditional, creepPoint(115), 184},
        {Row::CreepToError, errorPoint(20, 0.5, 1)},
        {Row::ErrorToCounter, counterPoint(200, 0.5)},
        {Row::CounterToCounter, counterPoint(100, 0.2)},
        {Row::CounterToError, errorPoint(100)},
    });
}

TEST_P(CommandPrograms, ErrorErrorCreepCounterSensitivitySensitivityError) {
    data::TestPoint phaseA = errorPoint(100, -1);
    phaseA.PPersentU = 80;
    phaseA.PPhaseUB = phaseA.PPhaseUC = phaseA.PPhaseIB = phaseA.PPhaseIC = false;
    phaseA.PFrequency = 55;
    phaseA.PTimeS = 20;
    runChain(GetParam(), {
        {Row::First, errorPoint(50, 0.5, 1)},
        {Row::ErrorToError, phaseA},
        {Row::ErrorToAdditional, creepPoint(100), 184},
        {Row::AdditionalToCounter, counterPoint(100, 0.1)},
        {Row::CounterToAdditional, sensitivityPoint(0.4)},
        {Row::AdditionalToAdditional, sensitivityPoint(0.2)},
        {Row::SensitivityToError, errorPoint(100)},
    });
}

// The operator of the adjustment mode moves on while the sensitivity and creep tests run.
TEST_P(CommandPrograms, AdditionalTestsLeftWhileRunning) {
    runChain(
        GetParam(),
        {
            {Row::First, errorPoint(100)},
            {Row::ErrorToAdditional, sensitivityPoint(0.4)},
            {Row::AdditionalToAdditional, sensitivityPoint(0.2)},
            {Row::AdditionalToAdditional, creepPoint(100), 184},
            {Row::AdditionalToCounter, counterPoint(100, 0.1)},
        },
        false);
}

INSTANTIATE_TEST_SUITE_P(StandPaces, CommandPrograms, ::testing::Values(1.0, 1.0 / 3),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("AsOnThePty")
                                                      : std::string("Quicker");
                         });

} // namespace
} // namespace provixm::execution::testing
