// The simulator's menu answers every program of the point programs key by key.

#include "programsteps.h"

#include <displaycode.h>
#include <standmenu.h>

#include <gtest/gtest.h>

#include "core/link/conversions.h"
#include "core/link/cp1251.h"

namespace provixm::standsim::test {
namespace {

using link::cp1251;

// Keys that are not awaited in any display. Commands with them are typed without a check, apart
// from those run() leaves out altogether.
bool isPseudoKey(const QByteArray& key) {
    return key == "go" || key == "pause" || key == "pause3000" || key == "pause5000" ||
           key == "null1000" || key == "null2000" || key == "@";
}

// Feeds programs to the menu as the program's sender would and checks that each command
// with a real key gets a display or result holding that key.
class MenuDriver {
public:
    explicit MenuDriver(ResultGenerator::Config config = {})
        : results_(config), menu_('7', results_) {}

    StandMenu& menu() { return menu_; }

    // Frames and decodes like the wire does, so that the display code is checked too.
    static QByteArray decoded(const StandMessage& m) {
        // The frame is the type as a character, the payload and a zero byte. Type 12 becomes '0' +
        // 12 = '<'. Types below 9 carry display code and go through the decoder; the others only
        // lose the closing zero.
        const QByteArray frame = FrameMessage(m.Type, m.Text);
        const QByteArray payload = frame.mid(1);
        return m.Type < 9 ? link::DecodeIndicator(payload) : payload.left(payload.size() - 1);
    }

    QList<QByteArray> typeCommand(const QByteArray& command) {
        QList<StandMessage> out;
        // "mode" is a marker for waiting, not a command, so nothing is typed for it.
        if (command != "mode" && !command.isEmpty())
            for (char c : link::EncodeCommand(command))
                menu_.feed(static_cast<unsigned char>(c), out);
        QList<QByteArray> texts;
        for (const auto& m : out)
            texts.append(decoded(m));
        return texts;
    }

    void run(const Steps& steps) {
        QList<QByteArray> pending; // what came after commands that wait for nothing
        for (const Step& s : steps) {
            // The whole step is dropped, command included: the "2000" of converterProgram never
            // reaches the menu.
            if (s.Key == "null1000" || s.Key == "null2000" || s.Key == "@")
                continue;
            const QList<QByteArray> texts = typeCommand(s.Command);
            if (isPseudoKey(s.Key)) {
                pending += texts;
                continue;
            }
            // The menu answers while it is being fed, so the display a "mode" step waits for may
            // already have come with an earlier "go" step. That is why "mode" also searches the
            // pending texts, while other steps accept only what their own command brought.
            const QList<QByteArray>& seen = s.Command == "mode" ? pending + texts : texts;
            bool found = false;
            for (const auto& t : seen)
                found = found || t.contains(s.Key);
            // A miss leaves run() at once, but the calling test goes on to its own checks.
            ASSERT_TRUE(found) << "command \"" << s.Command.toStdString() << "\" awaiting \""
                               << link::decodeCp1251(s.Key).toStdString() << "\" got "
                               << describe(seen) << " on screen "
                               << StandMenu::screenName(menu_.screen());
            // Once a real key is found, older texts are dropped so that they cannot satisfy a
            // later "mode".
            pending.clear();
        }
    }

    QList<QByteArray> tick() {
        QList<StandMessage> out;
        menu_.tick(out);
        QList<QByteArray> texts;
        for (const auto& m : out)
            texts.append(decoded(m));
        return texts;
    }

    static std::string describe(const QList<QByteArray>& texts) {
        std::string s = "[";
        for (const auto& t : texts)
            s += "\"" + link::decodeCp1251(t).toStdString() + "\" ";
        return s + "]";
    }

private:
    // Has to stay ahead of menu_, which is constructed from it: members are initialised in the
    // order of declaration, not in that of the initialiser list.
    ResultGenerator results_;
    StandMenu menu_;
};

// Extends the source set-up to a started measurement. outTelem selects the way through the menu: 0
// awaits "C 0", 1 types "?" after the "C" display, and any other value types ";" and ends on
// "SCEI".
Steps startMeterError(const Point& p, int outTelem = 0) {
    Steps s = sourceSetup(p);
    s += Step{"=", "pause"};
    if (outTelem == 0)
        s += {{"=", "C 0"}, {fixed(p.MeterConstant) + "=", "T"}, {fixed(p.TimeS) + "=", "go"}};
    else if (outTelem == 1)
        s += {{"=", "C"},
              {"?", "C"},
              {fixed(p.MeterConstant) + "=", "T"},
              {fixed(p.TimeS) + "=", "go"}};
    else
        s += {{"=", "C"},
              {fixed(p.MeterConstant) + "=", "T"},
              {";", "P"},
              {fixed(p.TimeS) + "=", "SCEI"}};
    // The closing display depends on the current: 0 % awaits "CC1", 0.4 % awaits "ЧC1" and 1 % or
    // more awaits "CE". The manual way has already awaited "SCEI", so it gets no "mode" step.
    if (outTelem != 2) {
        if (p.PercentI == 0)
            s += Step{"mode", "CC1"};
        else if (p.PercentI < 1)
            s += Step{"mode", cp1251("ЧC1")};
        else
            s += Step{"mode", "CE"};
    }
    return s;
}

TEST(StandMenu, ResetReportsModeAndMainScreen) {
    MenuDriver d;
    QList<StandMessage> out;
    d.menu().feed('>', out);
    // The order is part of the check: the mode report comes first, then the main display.
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].Type, 12);
    EXPECT_EQ(FrameMessage(12, out[0].Text), QByteArray("<7", 2) + QByteArray(1, '\0'));
    EXPECT_TRUE(MenuDriver::decoded(out[1]).contains(cp1251("П0")));
}

struct FirstPointCase {
    const char* Name;
    Point P;
    // A plain function pointer cannot carry default arguments, so the meterError functions wrap
    // startMeterError with a fixed outTelem.
    Steps (*Program)(const Point&);
    QByteArray Screen;
};

Steps powerProgram(const Point& p) {
    // The "mode" step types nothing; it finds "CP" among the texts that the ";=" step left
    // pending.
    return sourceSetup(p) + Steps{{";=", "go"}, {"mode", "CP"}, {"0", "go"}};
}
Steps calibratorProgram(const Point& p) {
    return sourceSetup(p) + Steps{{"0", "go"}, {"mode", "CLB"}, {"?", "go"}};
}
Steps energyProgram(const Point& p) {
    return sourceSetup(p) +
           Steps{{"1", "E"}, {fixed(p.EnergyWh), "go"}, {"=", "go"}, {"mode", "EL"}};
}
Steps converterProgram(const Point& p) {
    return sourceSetup(p) +
           Steps{{"=", "go"}, {"2000", "@"},          {"?", "go"}, {"?", "go"}, {"?", "go"},
                 {"=", "go"}, {"mode", cp1251("ПHЧ")}};
}
Steps meterErrorLf(const Point& p) {
    return startMeterError(p, 0) + Steps{{"0", "go"}};
}
Steps meterErrorHf(const Point& p) {
    return startMeterError(p, 1);
}
Steps meterErrorManual(const Point& p) {
    return startMeterError(p, 2);
}

Point point(double pctI, double km = 1, int lc = 0, double inom = 5) {
    Point p;
    p.PercentI = pctI;
    p.Km = km;
    p.LC = lc;
    p.Inom = inom;
    return p;
}

TEST(StandMenu, FirstPointProgramsGetEveryKey) {
    Point ext = point(100);
    ext.ExternalSync = true;
    Point big = point(400); // sent on a 10 A base
    const FirstPointCase cases[] = {
        {"power", point(100), powerProgram, "Power"},
        {"calibrator", point(50, 0.5, 1), calibratorProgram, "Calibrator"},
        {"energy", point(100), energyProgram, "EnergyRun"},
        {"converter", point(100), converterProgram, "Converter"},
        {"error", point(100), meterErrorLf, "Measure"},
        {"error 0.5 C", point(10, 0.5, 2), meterErrorLf, "Measure"},
        {"error -1", point(10, -1), meterErrorLf, "Measure"},
        {"error small current", point(100, 1, 0, 0.5), meterErrorLf, "Measure"},
        {"error external sync", ext, meterErrorLf, "Measure"},
        {"error 400 %", big, meterErrorLf, "Measure"},
        {"error high-frequency", point(100), meterErrorHf, "Measure"},
        {"error manual output", point(100), meterErrorManual, "SceiRun"},
        {"sensitivity", point(0.4), meterErrorLf, "SensRun"},
        {"creep", point(0), meterErrorLf, "CreepRun"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new menu for each case, so that no setting is left over from the case before.
        MenuDriver d;
        d.run(c.Program(c.P));
        EXPECT_EQ(QByteArray(StandMenu::screenName(d.menu().screen())), c.Screen);
        const StandView v = d.menu().view();
        // Unom and PercentU are compared one by one, but the current only as a product, because
        // the 400 % case is sent as 10 A at 200 %. Both sides have to come to 20 A.
        EXPECT_EQ(v.Unom, c.P.Unom);
        EXPECT_EQ(v.PercentU, c.P.PercentU);
        EXPECT_DOUBLE_EQ(v.current(), c.P.Inom * c.P.PercentI / 100);
        EXPECT_EQ(v.Km, c.P.Km);
        EXPECT_EQ(v.PhaseMask, c.P.Phases);
        EXPECT_EQ(v.ExternalSync, c.P.ExternalSync);
    }
}

TEST(StandMenu, MeterErrorSettingsAndResultsPerPlace) {
    ResultGenerator::Config config;
    // Index 0 belongs to no place; places 1 to 3 use indexes 1 to 3, so 0.2 comes out as "C1
    // 0.200".
    config.Errors = {0, 0.2, -0.5, 0.4};
    MenuDriver d(config);
    Point p = point(100, 0.5, 1);
    p.Phases = 190; // voltage A only
    p.Frequency = 50.5;
    p.MeterConstant = 1.6;
    p.TimeS = 7;
    d.run(startMeterError(p));
    const StandView v = d.menu().view();
    EXPECT_EQ(v.LC, 1);
    EXPECT_EQ(v.Frequency, 50.5);
    EXPECT_EQ(v.MeterConstant, 1.6);
    EXPECT_EQ(v.TimeS, 7);
    // The period follows the typed time: 7 s gives 7000 ms.
    EXPECT_EQ(d.menu().periodMs(), 7000);
    const QList<QByteArray> results = d.tick();
    EXPECT_EQ(results, (QList<QByteArray>{"C1 0.200", "C2 -0.500", "C3 0.400"}));
}

TEST(StandMenu, ErrorCodeInsteadOfAPlaceValue) {
    ResultGenerator::Config config;
    // Place 2 shows its code in place of a value, place 3 is switched off and sends nothing, and
    // place 1 keeps the default error of zero.
    config.PlaceErrorCode = {0, 0, 8, 0};
    config.Places = {false, true, true, false};
    MenuDriver d(config);
    d.run(startMeterError(point(100)));
    EXPECT_EQ(d.tick(), (QList<QByteArray>{"C1 0.000", "ERR8 C2"}));
}

TEST(StandMenu, ScatterIsSeeded) {
    ResultGenerator::Config config;
    config.Scatter = 0.1;
    config.Seed = 42;
    // Two separate generators with the same seed, so equal results cannot come from shared state.
    MenuDriver a(config), b(config);
    a.run(startMeterError(point(100)));
    b.run(startMeterError(point(100)));
    const auto first = a.tick();
    EXPECT_EQ(first, b.tick());
    EXPECT_NE(first, a.tick()); // the scatter moves from period to period
    config.Seed = 43;
    MenuDriver c(config);
    c.run(startMeterError(point(100)));
    // Compares first periods with each other; a later period would differ even with the same seed.
    EXPECT_NE(first, c.tick());
}

} // namespace
} // namespace provixm::standsim::test

namespace provixm::standsim::test {
namespace {

TEST(StandMenuResults, SensitivityCreepAndEnergyMessages) {
    ResultGenerator::Config config;
    // Places 1 and 3 get a pulse in the sensitivity run, place 2 does not; index 0 is unused here
    // too. In the creep run only place 2 gets one.
    config.SensitivityPulse = {false, true, false, true};
    config.CreepPulse = {false, false, true, false};
    struct Case {
        Point P;
        QList<QList<QByteArray>> Ticks;
    };
    // Each inner list is one period. After the first, only places with a pulse report, and the
    // same pulse ends as "ПP" in the sensitivity run but as "ERR" in the creep run. A single "E"
    // message at place 3 closes either run.
    const Case cases[] = {
        {point(0.4),
         {{cp1251("ЧC1 Z"), cp1251("ЧC2 Z"), cp1251("ЧC3 Z")},
          {cp1251("ЧC1 ["), cp1251("ЧC3 [")},
          {cp1251("ЧC1 ПP"), cp1251("ЧC3 ПP")},
          {cp1251("ЧC3 E")}}},
        {point(0),
         {{"CC1 Z", "CC2 Z", "CC3 Z"}, {"CC2 ["}, {"CC2 ERR"}, {"CC3 E"}}},
    };
    for (const auto& c : cases) {
        MenuDriver d(config);
        d.run(startMeterError(c.P));
        for (const auto& expected : c.Ticks)
            EXPECT_EQ(d.tick(), expected);
        EXPECT_EQ(d.menu().periodMs(), 0); // the test is over
    }
    MenuDriver d(config);
    d.run(energyProgram(point(100)));
    // The 1000 of EnergyWh is reached in five periods of 200, so the fifth tick brings the final
    // "E" message and the period drops to 0.
    EXPECT_EQ(d.tick(), QList<QByteArray>{"=200.0"});
    d.tick();
    d.tick();
    d.tick();
    EXPECT_EQ(d.tick(), QList<QByteArray>{"E1000.0"});
    EXPECT_EQ(d.menu().periodMs(), 0);
}

TEST(DisplayCode, EveryShownCharacterRoundTrips) {
    const QByteArray texts[] = {
        cp1251("П0"), cp1251("ПHЧ"), cp1251("ЧC1 ПP"), "SCEI",  "CEI",     "CLB",
        "EL",         "C 0",         "@@ 100.0",       "F SIS", "U SPS",   "ERR18 C3",
        "T-L",        "CC2 ERR",     "C1 -0.125",      "Z[",    "=1.5,~_*"};
    for (const auto& t : texts) {
        const auto code = EncodeIndicator(t);
        ASSERT_TRUE(code.has_value()) << t.toStdString();
        EXPECT_EQ(link::DecodeIndicator(*code), t);
        EXPECT_FALSE(code->contains('Y')); // the program's reader drops "Y" bytes
    }
    // A text with a character the display code lacks gives no code at all, rather than a partial
    // one.
    EXPECT_FALSE(EncodeIndicator("GO").has_value());
    // Pins the actual bytes, since a round trip alone would still pass if encoder and decoder
    // changed together.
    EXPECT_EQ(*EncodeIndicator("CE"), QByteArray("<>"));
}

} // namespace
} // namespace provixm::standsim::test

namespace provixm::standsim::test {
namespace {

TEST(StandMenuErrors, LimitQuestionTakesTheProgramsAnswer) {
    // Both answers are also ordinary keys of the measuring program: meterErrorLf types "0" after
    // the start. The menu has to take them as the reply to the question first.
    for (const char* answer : {"0", "="}) {
        MenuDriver d;
        d.run(startMeterError(point(100)));
        QList<StandMessage> out;
        d.menu().raiseError(15, 2, out);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(MenuDriver::decoded(out[0]), QByteArray("ERR15 C2"));
        d.typeCommand(answer);
        // The answer neither toggled the fictive load nor opened the power factor.
        EXPECT_EQ(QByteArray(StandMenu::screenName(d.menu().screen())), QByteArray("Measure"));
        EXPECT_FALSE(d.menu().view().Fictive);
    }
}

TEST(StandMenuErrors, ErrorWithoutChannel) {
    MenuDriver d;
    QList<StandMessage> out;
    d.menu().raiseError(6, 0, out);
    // Channel 0 leaves the " C" part out. value(0) gives a default message when the list is empty,
    // so the comparison fails instead of reading past the end.
    EXPECT_EQ(MenuDriver::decoded(out.value(0)), QByteArray("ERR6"));
}

} // namespace
} // namespace provixm::standsim::test
