// Point-to-point programs and the run control's transitions, fed to the simulator's menu.

#include "programsteps.h"

#include <displaycode.h>
#include <standmenu.h>

#include <gtest/gtest.h>

#include "core/link/conversions.h"
#include "core/link/cp1251.h"

namespace provixm::standsim::test {
namespace {

using link::cp1251;

// Keys that are not text to look for on the stand's screen. A step with such a key has nothing to
// match at once; run() keeps what the stand showed for a later "mode" step.
bool isPseudoKey(const QByteArray& key) {
    return key == "go" || key == "pause" || key == "pause3000" || key == "pause5000" ||
           key == "null1000" || key == "null2000" || key == "@";
}

// A simulated stand for step lists: it feeds the commands to the menu, checks the awaited keys
// against the messages that come back, and gives access to the resulting source state. One object
// keeps its menu state over several run() calls, so a test can chain points as a real program
// would.
class Stand {
public:
    Stand() : results_(ResultGenerator::Config{}), menu_('7', results_) {}

    StandMenu& menu() { return menu_; }

    // Sends the steps; every real key must be in what the stand shows after its command (for
    // "mode", after the commands that waited for nothing before it).
    void run(const Steps& steps) {
        // Lives for one call only. A "mode" step therefore has to be in the same list as the steps
        // whose output it checks, which is why callers append it before calling run().
        QList<QByteArray> pending;
        for (const Step& s : steps) {
            // The command of such a step is not sent. The "=" of {"=", "null2000"} and the 3000 of
            // {"3000", "@"} never reach the menu, and no time is spent waiting.
            if (s.Key == "null1000" || s.Key == "null2000" || s.Key == "@")
                continue;
            QList<StandMessage> out;
            // "mode" only looks at what has been shown and is not a command. The cast keeps bytes
            // above 127 from turning negative on their way into the menu.
            if (s.Command != "mode")
                for (char c : link::EncodeCommand(s.Command))
                    menu_.feed(static_cast<unsigned char>(c), out);
            QList<QByteArray> texts;
            for (const auto& m : out) {
                const QByteArray frame = FrameMessage(m.Type, m.Text);
                // Messages of types below 9 are framed and decoded as indicator text, without the
                // frame's first byte, so keys are compared with what a reader of the link would
                // see. Other types are compared as they are.
                texts.append(m.Type < 9 ? link::DecodeIndicator(frame.mid(1)) : m.Text);
            }
            if (isPseudoKey(s.Key)) {
                pending += texts;
                continue;
            }
            // Only "mode" may be satisfied by earlier output. Any other key has to come from its
            // own command, or an old screen could hide a command that did nothing.
            const QList<QByteArray> seen = s.Command == "mode" ? pending + texts : texts;
            bool found = false;
            std::string shown;
            for (const auto& t : seen) {
                // A key may stand anywhere in a text, so "C" is a loose match and "C 0" a stricter
                // one. The list of texts is built for the failure message.
                found = found || t.contains(s.Key);
                shown += "\"" + link::decodeCp1251(t).toStdString() + "\" ";
            }
            // On failure this leaves run() only; the calling test goes on with its next statement.
            ASSERT_TRUE(found) << "\"" << s.Command.toStdString() << "\" awaiting \""
                               << link::decodeCp1251(s.Key).toStdString() << "\" got [" << shown
                               << "] on " << StandMenu::screenName(menu_.screen());
            pending.clear();
        }
    }

    // Lets a sensitivity, creep or energy run go to its end.
    void finishRun() {
        // A period above 0 means a timed run is still going. The limit of 10 ticks keeps a run
        // that never ends from hanging the test; reaching it is not reported here.
        for (int i = 0; i < 10 && menu_.periodMs() > 0; ++i) {
            QList<StandMessage> out;
            menu_.tick(out);
        }
    }

    // The phases are passed separately because the source may have a mask other than the point's
    // own, as in a creep run. The expected current is the given percentage of the nominal one.
    void expectSource(const Point& p, unsigned char phases) {
        const StandView v = menu_.view();
        EXPECT_EQ(v.Unom, p.Unom);
        EXPECT_EQ(v.PercentU, p.PercentU);
        EXPECT_DOUBLE_EQ(v.current(), p.Inom * p.PercentI / 100);
        EXPECT_EQ(v.PhaseMask, phases);
        EXPECT_EQ(v.Frequency, p.Frequency);
    }

private:
    ResultGenerator results_;
    StandMenu menu_;
};

// A changed time is typed in and confirmed; an unchanged one is accepted with "=" alone.
QByteArray timeStep(const Point& p, const Point& was) {
    return p.TimeS != was.TimeS ? fixed(p.TimeS) + "=" : QByteArray("=");
}

// The first point of a program, with nothing known about the stand: the meter constant and the
// time are sent in full, not compared with an earlier point.
Steps startMeterError(const Point& p) {
    Steps s = sourceSetup(p);
    s += {{"=", "pause"},
          {"=", "C 0"},
          {fixed(p.MeterConstant) + "=", "T"},
          {fixed(p.TimeS) + "=", "go"}};
    // The load decides which text proves that measuring began: 0 % waits for CC1, 0.4 % for ЧC1,
    // and 1 % or more for CE.
    s += Step{"mode", p.PercentI == 0  ? QByteArray("CC1")
                      : p.PercentI < 1 ? cp1251("ЧC1")
                                       : QByteArray("CE")};
    return s;
}

Steps nextMeterErrorPoint(const Point& p, const Point& was, bool delay = false) {
    Steps s = sourceUpdate(p, was);
    // If any of these differ, the stand is led through its dialogue again. If none do, only the
    // source update is sent, plus a short stop and restart when a delay is asked for.
    if (p.Km != was.Km || p.LC != was.LC || p.MeterConstant != was.MeterConstant ||
        p.TimeS != was.TimeS) {
        s += {{"=", "C"}, {k1(p, was, true), "T"}, {"=", "go"}};
        if (delay)
            s += Step{"3000", "@"};
        s += {{"=", "C"}, {"=", "T"}, {timeStep(p, was), "go"}};
    } else if (delay) {
        // The number of confirmations depends on the previous power factor: after 1 or -1 one "="
        // is enough, after 0.5 it takes "==".
        s += {{"-", "C"}, {"3000", "@"}, {std::abs(was.Km) == 1 ? "=" : "==", "go"}};
    }
    return s;
}

Steps returnToErrorMeasurement(const Point& p, const Point& was) {
    Steps s = sourceUpdate(p, was);
    // The meter constant is entered again even if it is equal for both points. The power factor
    // and time dialogue follows only if one of them, or the load kind, has changed.
    s += {{"=", "null2000"}, {"=", "C "}, {fixed(p.MeterConstant) + "=", "pause"}, {"=", "pause"}};
    if (p.Km != was.Km || p.LC != was.LC || p.TimeS != was.TimeS)
        s += {{"=", "C"}, {k3(p, was), "pause3000"}, {"=", "pause5000"}, {"=", "C"},
              {"=", "T"}, {timeStep(p, was), "go"}};
    return s + Steps{{"mode", "CE"}};
}

// Goes from one additional test to another. The flags tell whether both are of the same kind and
// whether the previous one was a counting device test. Both matter only if the source changes:
// with an empty source update the last branch runs and reads neither.
Steps startAdditionalTest(const Point& p, const Point& was, bool same, bool afterCounter) {
    const Steps update = sourceUpdate(p, was, true, p.PercentI == 0);
    const bool c = !update.isEmpty();
    Steps s = update;
    const QByteArray km = k4(p, was);
    if (c && same)
        s += {{"=", "C"}, {"=", "T"}};
    if (c && !same && !km.isEmpty())
        s += Step{km, "go"};
    if (c) {
        s += {{"=", "pause"}, {"=", "C"}};
        // After a counting device test a load under 1 % needs the meter constant again, so 0.4 %
        // sends it and 100 % would send "=". Creep, at 0 %, falls under the same rule.
        s += Step{afterCounter && p.PercentI < 1 ? fixed(p.MeterConstant) + "=" : QByteArray("="),
                  "T"};
    } else {
        s += Step{"=", "C"};
        if (!km.isEmpty())
            s += Step{km, "go"};
        s += {{"=", "T"}, {"=", "pause"}, {"=", "C"}, {"=", "T"}};
    }
    s += {{timeStep(p, was), "go"}, {"mode", additionalKey(p)}};
    return s;
}

// Leaves an error measurement for a sensitivity or creep test. The power factor goes in only when
// k4 returns something for it, and an earlier factor other than 1, so -1 too, brings two more
// steps.
Steps errorToAdditionalTest(const Point& p, const Point& was) {
    Steps s = sourceUpdate(p, was, true, p.PercentI == 0);
    const QByteArray km = k4(p, was);
    if (!km.isEmpty())
        s += Step{km, "go"};
    s += Step{"=1", "go"};
    if (was.Km != 1)
        s += {{"=", "FP"}, {"=", "C"}};
    s += {{"=", "T"}, {timeStep(p, was), "go"}, {"mode", additionalKey(p)}};
    return s;
}

Steps nextCountingDevicePoint(const Point& p, const Point& was, bool afterError) {
    Steps s = sourceUpdate(p, was);
    // The dialogue is entered with "=" from an error measurement and with ";" from the other
    // tests.
    s += Step{afterError ? "=" : ";", "C"};
    s += {{"=", "T"}, {"1", "E"}, {fixed(p.EnergyWh), "go"}, {"=", "go"}, {"mode", "EL"}};
    return s;
}

// From one counting device point to the next. run() sends neither of the two null1000 steps, so
// after the source update the first thing to reach the menu is the new energy amount.
Steps nextEnergyPoint(const Point& p, const Point& was) {
    Steps s = sourceUpdate(p, was);
    s += {{"=", "null1000"},
          {"=", "null1000"},
          {fixed(p.EnergyWh), "go"},
          {"=", "go"},
          {"mode", "EL"}};
    return s;
}

// The remaining fields keep their defaults, so two such points differ in load, power factor and
// load kind at most, and the update steps stay limited to these.
Point pt(double pctI, double km = 1, int lc = 0) {
    Point p;
    p.PercentI = pctI;
    p.Km = km;
    p.LC = lc;
    return p;
}

TEST(NextPoint, ErrorPointsSendOnlyWhatChanged) {
    Stand s;
    Point a = pt(100, 0.5, 1);
    s.run(startMeterError(a));
    Point b = pt(50);
    b.TimeS = 20;
    b.Phases = 190 & ~0x08; // phase A only
    s.run(nextMeterErrorPoint(b, a));
    EXPECT_EQ(StandMenu::screenName(s.menu().screen()), QByteArray("Measure"));
    Point c = b;
    c.PercentU = 80;
    c.Km = -1;
    s.run(nextMeterErrorPoint(c, b, true));
    // The point is followed by itself, so nothing but the delay asks for steps. As the power
    // factor is -1, the restart takes a single "=".
    s.run(nextMeterErrorPoint(c, c, true) + Steps{{"mode", "CE"}});
    s.expectSource(c, c.Phases);
    EXPECT_EQ(s.menu().view().Km, -1);
    EXPECT_EQ(s.menu().view().TimeS, 20);
    EXPECT_EQ(StandMenu::screenName(s.menu().screen()), QByteArray("Measure"));
}

TEST(NextPoint, ManualOutputStopsWithColonAndComesBackToErrors) {
    Stand s;
    Point a = pt(100);
    Steps first = sourceSetup(a);
    first += {{"=", "pause"},
              {"=", "C"},
              {fixed(a.MeterConstant) + "=", "T"},
              {";", "P"},
              {fixed(a.TimeS) + "=", "SCEI"}};
    s.run(first);
    Point b = a;
    // Only the voltage differs from the first point, so apart from the colon the list holds just a
    // source update, and CE has to appear without a new dialogue.
    b.PercentU = 90;
    s.run(Steps{{":", "CEI"}} + nextMeterErrorPoint(b, a) + Steps{{"mode", "CE"}});
}

struct Transition {
    const char* Name;
    Point From;
    Point To;
};

// Error, sensitivity, creep and counting device points in the orders of the run control.
TEST(NextPoint, RunControlTransitions) {
    Point error = pt(100);
    Point error05 = pt(20, 0.5, 1);
    Point sens = pt(0.4);
    Point sens2 = pt(0.2);
    Point creep = pt(0);
    creep.PercentU = 115;
    Point counter = pt(200);
    counter.EnergyWh = 500;
    Point counter2 = pt(100);
    counter2.EnergyWh = 200;

    // The whole chain is played twice, with the sensitivity and creep tests either finished or
    // left while running. The counting device runs go to their end in both passes.
    for (bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "additional test ran to its end" : "left while running");
        Stand s;
        s.run(startMeterError(error));
        s.run(errorToAdditionalTest(sens, error)); // error -> sensitivity
        if (finished)
            s.finishRun();
        s.run(Steps{{"?", "go"}} + startAdditionalTest(sens2, sens, true, false)); // same kind
        if (finished)
            s.finishRun();
        s.run(Steps{{"?", "go"}} + startAdditionalTest(creep, sens2, false, false));
        EXPECT_EQ(StandMenu::screenName(s.menu().screen()), QByteArray("CreepRun"));
        s.expectSource(creep, 184);
        if (finished)
            s.finishRun();
        // The creep run left the source with mask 184, as just checked. The next update has to be
        // compared with that state and not with the point's own phases, or a needed phase change
        // might be left out.
        Point creepPhases = creep;
        creepPhases.Phases = 184;
        s.run(returnToErrorMeasurement(error05, creepPhases)); // creep -> error
        s.expectSource(error05, error05.Phases);
        EXPECT_EQ(s.menu().view().Km, 0.5);
        s.run(nextCountingDevicePoint(counter, error05, true)); // error -> counting device
        s.finishRun();
        s.run(nextEnergyPoint(counter2, counter)); // counting device -> counting device
        s.finishRun();
        EXPECT_EQ(s.menu().view().EnergyWh, 200);
        // Leaving a counting device test takes one more confirmation after "?" than leaving a
        // sensitivity or creep test does.
        s.run(Steps{{"?", "go"}, {"=", "go"}} +
              returnToErrorMeasurement(error, counter2)); // counting device -> error
        s.expectSource(error, error.Phases);
        EXPECT_EQ(StandMenu::screenName(s.menu().screen()), QByteArray("Measure"));
    }
}

TEST(NextPoint, MorePathsIntoAndOutOfAdditionalTests) {
    Point error05 = pt(20, 0.5, 1);
    Point sens = pt(0.4);
    Point creep = pt(0);
    Point counter = pt(100);
    Point errorMinus = pt(50, -1);
    {
        SCOPED_TRACE("error 0.5 L -> creep -> counting device -> sensitivity -> error -1");
        Stand s;
        s.run(startMeterError(error05));
        s.run(errorToAdditionalTest(creep, error05));
        s.finishRun();
        Point creepPhases = creep;
        creepPhases.Phases = 184;
        s.run(nextCountingDevicePoint(counter, creepPhases, false));
        s.finishRun();
        // The last flag marks the counting device test before it. With a load of 0.4 %, below 1,
        // the meter constant is sent again if the source update is not empty.
        s.run(Steps{{"?", "go"}, {"=", "go"}} + startAdditionalTest(sens, counter, false, true));
        s.finishRun();
        s.run(returnToErrorMeasurement(errorMinus, sens));
        EXPECT_EQ(s.menu().view().Km, -1);
    }
    {
        SCOPED_TRACE("sensitivity -> same sensitivity");
        Stand s;
        s.run(startMeterError(sens));
        s.finishRun();
        // Both points are the same object, which checks that a test can be started again with
        // nothing changed.
        s.run(Steps{{"?", "go"}} + startAdditionalTest(sens, sens, true, false));
        EXPECT_EQ(StandMenu::screenName(s.menu().screen()), QByteArray("SensRun"));
    }
}

TEST(NextPoint, PowerCalibratorAndConverterRegimes) {
    Point a = pt(100);
    Point b = pt(50, 0.5, 2);
    // The mask is 128 + 48 = 176. The same point serves the three regimes below, each on a stand
    // of its own.
    b.Phases = 128 | 0x30; // currents B and C off
    {
        SCOPED_TRACE("power");
        Stand s;
        s.run(sourceSetup(a) + Steps{{"=", "go"}, {"mode", "CP"}});
        Steps next = sourceUpdate(b, a);
        next += {{";", "C"}, {k1(b, a), "T"}, {";=", "go"}, {"mode", "CP"}};
        s.run(next);
        EXPECT_EQ(s.menu().view().TimeChoice, 1);
        Point c = b;
        c.PercentI = 70;
        // Only the current differs from the previous point, so the source update is enough and no
        // dialogue follows it.
        s.run(sourceUpdate(c, b) + Steps{{"mode", "CP"}});
        s.expectSource(c, c.Phases);
    }
    {
        SCOPED_TRACE("calibrator");
        Stand s;
        s.run(sourceSetup(a) + Steps{{"0", "go"}, {"mode", "CLB"}});
        // The question mark does not leave the calibrator; the text stays CLB and the view becomes
        // 1.
        s.run(Steps{{"?", "CLB"}});
        EXPECT_EQ(s.menu().view().KalibView, 1);
        s.run(sourceUpdate(b, a) + Steps{{";", "C"}, {k1(b, a), "CLB"}});
        Point c = b;
        c.PercentU = 50;
        s.run(sourceUpdate(c, b) + Steps{{"mode", "CLB"}});
        s.expectSource(c, c.Phases);
    }
    {
        SCOPED_TRACE("converter");
        Stand s;
        s.run(sourceSetup(a) +
              Steps{{"=", "go"}, {"?", "go"}, {"=", "go"}, {"mode", cp1251("ПHЧ")}});
        // The phases change in two stages: first the mask common to both points, so that nothing
        // new is switched on, then the mask of the new point.
        Steps next{{QByteArray(1, char(a.Phases & b.Phases)), "go"},
                   {"5000", "@"},
                   {QByteArray(1, char(b.Phases)), "pause5000"},
                   {"5000", "@"}};
        // The new mask has been sent by hand above. Giving this copy the old phases keeps the
        // source update from seeing a phase difference and sending it once more.
        Point b2 = b;
        b2.Phases = a.Phases;
        next += sourceUpdate(b2, a);
        next += {{";", "C"}, {k1(b, a), "T"}, {"=", "go"}, {"mode", cp1251("ПHЧ")}};
        s.run(next);
        EXPECT_EQ(s.menu().view().PhaseMask, b.Phases);
        s.run(Steps{{QByteArray(1, char(a.Phases)), "go"}, {"mode", cp1251("ПHЧ")}});
    }
    {
        SCOPED_TRACE("manual energy output, next amount while running");
        Stand s;
        Point e = a;
        e.EnergyWh = 50;
        s.run(sourceSetup(a) + Steps{{"1", "E"}, {"1000", "go"}, {"=", "go"}, {"mode", "EL"}});
        // The output of 1000 is not run to its end first, so the new amount of 50 has to be
        // accepted while the old one is still going.
        s.run(Steps{{"=", "go"}} + nextEnergyPoint(e, a));
        EXPECT_EQ(s.menu().view().EnergyWh, 50);
    }
}

} // namespace
} // namespace provixm::standsim::test
