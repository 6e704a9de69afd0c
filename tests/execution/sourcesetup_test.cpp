/*
 * Checks the commands SourceSetup queues for a measuring point and the stand state it records.
 * SendSourceSetup queues the full sequence, while the three update routines compare the point with
 * the recorded state, queue just the blocks that differ and return false when there is nothing to
 * send. Each case has its own Env, so queue, session and state do not carry over. The tests read
 * the queue itself, both as plain steps and in the encoded form. Recorded values matter as much as
 * the commands, since a later update is measured against them.
 */
#include "core/data/testpoint.h"
#include "core/execution/sourcesetup.h"
#include "programfixture.h"

#include <functional>

using provixm::data::PointKind;
using provixm::session::ResultKind;
using provixm::session::WorkingMode;

using namespace provixm;
using namespace provixm::execution;
using namespace provixm::execution::testing;

namespace {

using Setup = std::function<void(PointParameters&, Env&)>;

// The setup edits the point and the environment before the routine runs; steps lists the whole
// expected queue in order, each command with the key queued beside it. In the wire form a point
// becomes a colon and a minus a semicolon, so "57.7=" goes out as "57:7=" and "-1=" as ";1=". The
// flag changed is the return value expected from an update routine; the table for SendSourceSetup
// does not use it.
struct Case {
    const char* name;
    Setup setup;
    std::vector<Step> steps;
    std::vector<std::string> wire; // commands with a minus or a point, as they go on the line
    bool changed = true;
};

} // namespace

// The order is fixed: opening steps, phase byte, frequency, voltage, current, then the power
// factor. The frequency block depends on two flags: "F" and the value when neither external sync
// nor SPS mode is on, "G" alone to switch sync on, "G" and then the value to leave SPS mode, and
// nothing when sync is wanted and already on. Above 200 % the nominal current is doubled and the
// percentage halved, which keeps the product: 5 A at 200.5 % goes out as 10 A at 100.25 %. Exactly
// 200 % is still sent as it is.
TEST(SendSourceSetup, Table) {
    const std::vector<Case> cases = {
        {"stand frequency from the source",
         [](PointParameters&, Env&) {},
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"100=C", "CC"},
          {"=", "T"}},
         {"57:7="}},
        {"external sync switched on",
         [](PointParameters& p, Env&) { p.ExternalSync = true; },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"G", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"100=C", "CC"},
          {"=", "T"}},
         {"57:7="}},
        {"stand in SPS mode, own frequency wanted",
         [](PointParameters& p, Env& e) {
             // With SPS mode on and no external sync in the point, "G" has to come before the
             // frequency can be entered.
             e.session.setSpsMode(true);
             p.Frequency = 50.5;
         },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"G", "F"},
          {"50.5=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"100=C", "CC"},
          {"=", "T"}},
         {"50:5=", "57:7="}},
        {"all phases, external sync, stand already in SPS mode: no frequency step",
         [](PointParameters& p, Env& e) {
             // The stand is already in the wanted mode, so neither "G" nor a frequency is
             // expected, although 51 is still recorded in the state.
             e.session.setSpsMode(true);
             p.ExternalSync = true;
             p.Frequency = 51;
         },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"100=C", "CC"},
          {"=", "T"}},
         {"57:7="}},
        {"200 % is sent unscaled",
         [](PointParameters& p, Env&) { p.PercentI = 200; },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"200=C", "CC"},
          {"=", "T"}},
         {"57:7="}},
        {"200.5 % at 5 A goes on a 10 A base",
         [](PointParameters& p, Env&) { p.PercentI = 200.5; },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"10=", "IP"},
          {"100.25=C", "CC"},
          {"=", "T"}},
         {"57:7=", "100:25=C"}},
        {"400 % at 5 A",
         [](PointParameters& p, Env&) { p.PercentI = 400; },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"10=", "IP"},
          {"200=C", "CC"},
          {"=", "T"}},
         {"57:7="}},
        {"Km -1",
         [](PointParameters& p, Env&) { p.Km = -1; },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"100=C", "CC"},
          {"-1=", "T"}},
         {"57:7=", ";1="}},
        {"Km 0.5 C",
         [](PointParameters& p, Env&) {
             // Load character 2 ends the power factor command in "H=", and character 1 in the next
             // case ends it in "I=". The case of -0.8 without a load character expects the "H="
             // form too. Factors of 1 and -1 carry no such letter.
             p.Km = 0.5;
             p.LC = 2;
         },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"100=C", "CC"},
          {"0.5=H=", "T"}},
         {"57:7=", "0:5=H="}},
        {"Km 0.5 L",
         [](PointParameters& p, Env&) {
             p.Km = 0.5;
             p.LC = 1;
         },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"100=C", "CC"},
          {"0.5=I=", "T"}},
         {"57:7=", "0:5=I="}},
        {"Km -0.8 without load character",
         [](PointParameters& p, Env&) { p.Km = -0.8; },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"100=C", "CC"},
          {"-0.8=H=", "T"}},
         {"57:7=", ";0:8=H="}},
        {"Km 1 at 0.5 A",
         [](PointParameters& p, Env&) { p.Inom = 0.5; },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"0.5=", "IP"},
          {"100=C", "CC"},
          {"==", "T"}},
         {"57:7=", "0:5="}},
        {"Km 1 at 1 A",
         [](PointParameters& p, Env&) {
             // The counterpart of the 0.5 A case: a factor of 1 is sent as "==" at 0.5 A, but as a
             // single "=" at 1 A and at 5 A. The voltage of 220 and its 80 % have no decimal
             // point, so the wire list is empty.
             p.Inom = 1;
             p.Unom = 220;
             p.PercentU = 80;
         },
         {{">", "П0"},
          {"=", "U"},
          {ph(128), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"220=", "UP"},
          {"80=", "@@"},
          {"@", "pause"},
          {"1=", "IP"},
          {"100=C", "CC"},
          {"=", "T"}},
         {}},
        {"delay before measurement",
         [](PointParameters& p, Env& e) {
             // The 3 s delay becomes a step of 3000 placed after the current percentage and before
             // the power factor. Mask 184 is 191 - 1 - 2 - 4, the three voltages without currents,
             // which fits the current of 0 %.
             e.session.setDelayBeforeMeasurement(true);
             e.session.setDelaySeconds(3);
             p.PhaseMask = 184;
             p.PercentI = 0;
         },
         {{">", "П0"},
          {"=", "U"},
          {ph(184), "go"},
          {"F", "F"},
          {"50=", "U"},
          {"57.7=", "UP"},
          {"100=", "@@"},
          {"@", "pause"},
          {"5=", "IP"},
          {"0=C", "CC"},
          {"3000", "@"},
          {"=", "T"}},
         {"57:7="}},
    };
    for (const auto& c : cases) {
        Env env;
        // Preset to another kind so that finding None afterwards proves that SendSourceSetup
        // cleared it.
        env.session.setResultKind(ResultKind::MeterError);
        PointParameters p = basePoint();
        c.setup(p, env);
        EXPECT_TRUE(SourceSetup(env.queue, env.session).SendSourceSetup(p)) << c.name;
        EXPECT_EQ(dump(env.queue.entries()), stepsOf(c.steps)) << c.name;
        EXPECT_EQ(wireOfSigned(env.queue), c.wire) << c.name;
        EXPECT_EQ(env.session.ResultKind(), provixm::session::ResultKind::None) << c.name;
        const StandState& ss = env.ss();
        EXPECT_EQ(ss.PhaseMask, p.PhaseMask) << c.name;
        EXPECT_EQ(ss.Frequency, p.Frequency) << c.name; // recorded even when not sent
        EXPECT_EQ(ss.Unom, p.Unom) << c.name;
        EXPECT_EQ(ss.PercentU, p.PercentU) << c.name;
        // The state keeps what the point asked for, not what went out: after 200.5 % at 5 A it
        // holds 5 and 200.5, although 10 and 100.25 were queued. Recording the scaled values would
        // make the next comparison see a difference that is not there.
        EXPECT_EQ(ss.Inom, p.Inom) << c.name;
        EXPECT_EQ(ss.PercentI, p.PercentI) << c.name;
        EXPECT_EQ(ss.Km, p.Km) << c.name;
        EXPECT_EQ(ss.LC, p.LC) << c.name;
        EXPECT_EQ(ss.ErrorMax, p.ErrorMax) << c.name;
        EXPECT_EQ(ss.ErrorMin, p.ErrorMin) << c.name;
    }
}

// SendSourceSetup may record only the source values. The time, meter constant, view and energy
// belong to the measurement, so they must stay at -1, the unknown mark, until something else sets
// them.
TEST(SendSourceSetup, LeavesTheOtherStandStateUntouched) {
    Env env;
    env.ss().setUnknown();
    SourceSetup(env.queue, env.session).SendSourceSetup(basePoint());
    EXPECT_EQ(env.ss().TimeChoice, -1);
    EXPECT_EQ(env.ss().TimeS, -1);
    EXPECT_EQ(env.ss().MeterConstant, -1);
    EXPECT_EQ(env.ss().KalibView, -1);
    EXPECT_EQ(env.ss().EnergyWh, -1);
}

// In working mode 2 the point's own kind is taken over, even 0. In working mode 3 it is not: kind
// 0 in the point still gives 3. The row for mode 1 has the same number on both sides.
TEST(SendSourceSetup, CurrentPointMode) {
    const struct {
        int workingMode, pointMode, expected;
    } cases[] = {{1, 1, 1}, {2, 3, 3}, {2, 5, 5}, {2, 0, 0}, {3, 0, 3}};
    for (const auto& c : cases) {
        Env env;
        env.session.setWorkingMode(provixm::session::WorkingModeFromNumber(c.workingMode));
        PointParameters p = basePoint();
        p.PointMode = provixm::data::PointKindFromNumber(c.pointMode);
        SourceSetup(env.queue, env.session).SendSourceSetup(p);
        EXPECT_EQ(env.session.CurrentPointMode(), provixm::data::PointKindFromNumber(c.expected))
            << c.workingMode << "/" << c.pointMode;
    }
}

// Goes through all 64 on/off combinations of three voltages and three currents. Bits 0 to 2 are
// voltages A, B, C and bits 3 to 5 the currents, and a phase that is on clears its bit in the
// mask. The byte is thus 191 - combo, from 191 with nothing on down to 128 with everything on;
// combo 39, the three voltages and current C, gives 152.
TEST(SendSourceSetup, EveryPhaseCombinationGoesOutAsOneRawByte) {
    for (int combo = 0; combo < 64; ++combo) {
        auto on = [combo](int bit) { return (combo >> bit & 1) != 0; };
        data::TestPoint row;
        row.PPhaseUA = on(0);
        row.PPhaseUB = on(1);
        row.PPhaseUC = on(2);
        row.PPhaseIA = on(3);
        row.PPhaseIB = on(4);
        row.PPhaseIC = on(5);
        HandValues hand;
        hand.PPhaseUA = on(0);
        hand.PPhaseUB = on(1);
        hand.PPhaseUC = on(2);
        hand.PPhaseIA = on(3);
        hand.PPhaseIB = on(4);
        hand.PPhaseIC = on(5);
        const int byte = 191 - combo;
        // A program row and the values entered by hand must lead to the same mask, since both end
        // up in the same phase command.
        const PointParameters program = ReadProgramPointParameters(
            row, {}, {}, provixm::session::WorkingMode::AutoVerification);
        const PointParameters manual = ReadManualPointParameters(hand, {}, {});
        ASSERT_EQ(program.PhaseMask, byte);
        ASSERT_EQ(manual.PhaseMask, byte);

        Env env;
        SourceSetup(env.queue, env.session).SendSourceSetup(program);
        // Index 2 is the phase step, after the two opening commands. A change to the opening
        // sequence would move it.
        const link::TTrans& phase = env.queue.entries().at(2);
        EXPECT_EQ(phase.command, QByteArray(1, char(byte))) << byte;
        EXPECT_EQ(phase.key, QByteArray("go"));
        // Encoding rewrites points and minus signs in other commands, but must pass this byte
        // through unchanged.
        EXPECT_EQ(link::EncodeCommand(phase.command), QByteArray(1, char(byte))) << byte;
    }
}

namespace {

// Runs one update routine per case from a stand already at the base point.
void runUpdateTable(const std::vector<Case>& cases,
                    bool (SourceSetup::*routine)(const PointParameters&)) {
    // The state is set to the base point first and the case's setup runs last, so a case can
    // change the point, the state or both, and only those changes may cause commands. The error
    // limits and the point kind are checked even for cases that queue nothing, because a false
    // result still has to record them.
    for (const auto& c : cases) {
        Env env;
        env.session.setWorkingMode(WorkingMode::AutoVerification);
        env.ss() = stateAt(basePoint());
        PointParameters p = basePoint();
        p.ErrorMax = 0.5;
        p.ErrorMin = -0.5;
        p.PointMode = PointKind::Sensitivity;
        c.setup(p, env);
        SourceSetup programs(env.queue, env.session);
        // The parentheses around the member pointer expression are needed, as a call binds more
        // tightly than the pointer operator.
        EXPECT_EQ((programs.*routine)(p), c.changed) << c.name;
        EXPECT_EQ(dump(env.queue.entries()), stepsOf(c.steps)) << c.name;
        EXPECT_EQ(wireOfSigned(env.queue), c.wire) << c.name;
        // The phase mask is not compared with the point here: UpdateSourceSetupCurrentFirst
        // records 184 for a point without current even when the point says 128. Separate tests
        // below check the recorded mask.
        const StandState& ss = env.ss();
        EXPECT_EQ(ss.Frequency, p.Frequency) << c.name;
        EXPECT_EQ(ss.Unom, p.Unom) << c.name;
        EXPECT_EQ(ss.PercentU, p.PercentU) << c.name;
        EXPECT_EQ(ss.Inom, p.Inom) << c.name;
        EXPECT_EQ(ss.PercentI, p.PercentI) << c.name;
        EXPECT_EQ(ss.ErrorMax, 0.5) << c.name;
        EXPECT_EQ(ss.ErrorMin, -0.5) << c.name;
        EXPECT_EQ(env.session.CurrentPointMode(), provixm::data::PointKind::Sensitivity) << c.name;
    }
}

// Phases A only: voltage A and current A.
constexpr int kPhaseAOnly = 191 - 1 - 8;
// Phases B only.
constexpr int kPhaseBOnly = 191 - 2 - 16;

} // namespace

TEST(UpdateSourceSetup, Table) {
    // Blocks come in the order phases, frequency, voltage, current, and each appears only if
    // something in it differs. A block is sent whole: a change of the percentage alone repeats the
    // nominal value too, so 50 % current still queues "5=". A phase change takes two steps, first
    // the phases of the old and new masks together, then the new mask.
    const std::vector<Case> cases = {
        {"nothing differs", [](PointParameters&, Env&) {}, {}, {}, false},
        {"current percentage only: the five current steps",
         [](PointParameters& p, Env&) { p.PercentI = 50; },
         {{"C", "go"}, {"=", "I"}, {"5=", "IP"}, {"50=", "CC"}, {"C", "pause3000"}},
         {}},
        {"nominal current only",
         [](PointParameters& p, Env&) { p.Inom = 0.5; },
         {{"C", "go"}, {"=", "I"}, {"0.5=", "IP"}, {"100=", "CC"}, {"C", "pause3000"}},
         {"0:5="}},
        {"above 200 %: 10 A base, percent ends in = alone",
         [](PointParameters& p, Env&) { p.PercentI = 200.5; },
         {{"C", "go"}, {"=", "I"}, {"10=", "IP"}, {"100.25=", "CC"}, {"C", "pause3000"}},
         {"100:25="}},
        {"A, B, C to A only: the union first, then the new byte",
         [](PointParameters& p, Env&) { p.PhaseMask = kPhaseAOnly; },
         {{ph(128), "go"}, {ph(kPhaseAOnly), "go"}},
         {}},
        {"A only to B only: both on, then B",
         [](PointParameters& p, Env& e) {
             // Because a cleared bit means on, ANDing two masks gives the phases of either. A only
             // is 182 and B only is 173; together they give 164, which is 191 - 27, with A and B
             // on in both voltage and current. The second step then drops A.
             e.ss().PhaseMask = kPhaseAOnly;
             p.PhaseMask = kPhaseBOnly;
         },
         {{ph(kPhaseAOnly & kPhaseBOnly), "go"}, {ph(kPhaseBOnly), "go"}},
         {}},
        {"phase byte 0x98 goes out raw",
         [](PointParameters& p, Env&) { p.PhaseMask = 0x98; },
         {{ph(128), "go"}, {ph(0x98), "go"}},
         {}},
        {"frequency from the source changed",
         [](PointParameters& p, Env&) { p.Frequency = 50.5; },
         {{"F", "F"}, {"50.5=", "pause5000"}},
         {"50:5="}},
        {"external sync asked for, stand not in SPS mode",
         [](PointParameters& p, Env&) { p.ExternalSync = true; },
         {{"G", "pause5000"}},
         {}},
        {"stand in SPS mode, own frequency wanted (even the same)",
         [](PointParameters&, Env& e) { e.session.setSpsMode(true); },
         {{"G", "F"}, {"50=", "pause5000"}},
         {}},
        {"stand in SPS mode, external sync kept",
         [](PointParameters& p, Env& e) {
             // The frequency differs, 55 against the recorded 50, but under external sync it is
             // not sent and does not count as a change. The routine returns false, yet the state
             // must still take over 55.
             e.session.setSpsMode(true);
             p.ExternalSync = true;
             p.Frequency = 55;
         },
         {},
         {},
         false},
        {"voltage percentage",
         [](PointParameters& p, Env&) { p.PercentU = 80; },
         {{"@=", "U"}, {"57.7=", "UP"}, {"80=", "."}, {"@", "pause3000"}},
         {"57:7="}},
        {"nominal voltage",
         [](PointParameters& p, Env&) { p.Unom = 220; },
         {{"@=", "U"}, {"220=", "UP"}, {"100=", "."}, {"@", "pause3000"}},
         {}},
        {"everything at once, in order",
         [](PointParameters& p, Env&) {
             // All four blocks differ here, which pins down their order. The phase bytes go out
             // before the current is touched; the routine tested by the next table handles this
             // differently.
             p.PhaseMask = 184;
             p.Frequency = 60;
             p.PercentU = 110;
             p.PercentI = 0;
         },
         {{ph(128), "go"},
          {ph(184), "go"},
          {"F", "F"},
          {"60=", "pause5000"},
          {"@=", "U"},
          {"57.7=", "UP"},
          {"110=", "."},
          {"@", "pause3000"},
          {"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"0=", "CC"},
          {"C", "pause3000"}},
         {"57:7="}},
        {"after a stand reset: no union with the unknown phases",
         [](PointParameters&, Env& e) { e.ss().setUnknown(); },
         {{ph(128), "go"},
          {"F", "F"},
          {"50=", "pause5000"},
          {"@=", "U"},
          {"57.7=", "UP"},
          {"100=", "."},
          {"@", "pause3000"},
          {"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"100=", "CC"},
          {"C", "pause3000"}},
         {"57:7="}},
    };
    runUpdateTable(cases, &SourceSetup::UpdateSourceSetup);
}

// Two phase bytes are queued, 128 for the old and new phases together and then 182. The state must
// hold the last one, or the next update would compare with phases that are no longer on.
TEST(UpdateSourceSetup, RecordsThePhaseByteSent) {
    Env env;
    env.ss() = stateAt(basePoint());
    PointParameters p = basePoint();
    p.PhaseMask = kPhaseAOnly;
    SourceSetup(env.queue, env.session).UpdateSourceSetup(p);
    EXPECT_EQ(env.ss().PhaseMask, kPhaseAOnly);
}

// When the current changes, the phase bytes go between the opening of the current entry and its
// values, instead of at the front. A point with 0 % current uses 184, voltages only, whatever
// currents its own mask has on. If the phases alone differ, the two bytes are queued without a
// current entry.
TEST(UpdateSourceSetupCurrentFirst, Table) {
    const std::vector<Case> cases = {
        {"nothing differs", [](PointParameters&, Env&) {}, {}, {}, false},
        {"creep point after an error point: currents off between the current entry and values",
         [](PointParameters& p, Env&) { p.PercentI = 0; },
         {{"C", "go"},
          {"=", "I"},
          {ph(128), "go"},
          {ph(184), "go"},
          {"5=", "IP"},
          {"0=", "CC"},
          {"C", "pause3000"}},
         {}},
        {"sensitivity point after a creep point: currents back on",
         [](PointParameters& p, Env& e) {
             // The stand is at 184 and the point wants 128. Everything on already covers the old
             // phases, so the combined byte equals the new one and 128 is expected twice in a row.
             e.ss().PercentI = 0;
             e.ss().PhaseMask = 184;
             p.PercentI = 0.4;
         },
         {{"C", "go"},
          {"=", "I"},
          {ph(128), "go"},
          {ph(128), "go"},
          {"5=", "IP"},
          {"0.4=", "CC"},
          {"C", "pause3000"}},
         {"0:4="}},
        {"creep to creep with other voltage: no current, phases stay on 184",
         [](PointParameters& p, Env& e) {
             // The point's mask still says 128, but at 0 % current it counts as 184, which the
             // stand already has. No phase step follows and the current is unchanged, leaving just
             // the voltage block.
             e.ss().PercentI = 0;
             e.ss().PhaseMask = 184;
             p.PercentI = 0;
             p.PercentU = 115;
         },
         {{"@=", "U"}, {"57.7=", "UP"}, {"115=", "."}, {"@", "pause3000"}},
         {"57:7="}},
        {"phases only",
         [](PointParameters& p, Env&) { p.PhaseMask = kPhaseAOnly; },
         {{ph(128), "go"}, {ph(kPhaseAOnly), "go"}},
         {}},
        {"frequency and voltage come before the current entry",
         [](PointParameters& p, Env&) {
             // Frequency and voltage are finished, including their pauses, before "C" opens the
             // current entry. The phases are the same as before, so no phase byte stands inside
             // that entry.
             p.Frequency = 55;
             p.Unom = 230;
             p.PercentI = 0.2;
         },
         {{"F", "F"},
          {"55=", "pause5000"},
          {"@=", "U"},
          {"230=", "UP"},
          {"100=", "."},
          {"@", "pause3000"},
          {"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"0.2=", "CC"},
          {"C", "pause3000"}},
         {"0:2="}},
    };
    runUpdateTable(cases, &SourceSetup::UpdateSourceSetupCurrentFirst);
}

// The base point asks for 128, yet 184 is what was sent and must be recorded. With 128 in the
// state, a second point without current would switch the phases again for nothing.
TEST(UpdateSourceSetupCurrentFirst, RecordsTheVoltagesOnlyByteForAPointWithoutCurrent) {
    Env env;
    env.ss() = stateAt(basePoint());
    PointParameters p = basePoint();
    p.PercentI = 0;
    SourceSetup(env.queue, env.session).UpdateSourceSetupCurrentFirst(p);
    EXPECT_EQ(env.ss().PhaseMask, 184);
}

// Unlike in the other two updates, a phase change is surrounded by steps of 5000, one before the
// new byte and one after it, and the byte itself is queued with "pause5000". Voltage and current
// blocks look the same as in UpdateSourceSetup.
TEST(UpdateConverterSourceSetup, Table) {
    const std::vector<Case> cases = {
        {"nothing differs", [](PointParameters&, Env&) {}, {}, {}, false},
        {"phase change settles 5 s on either side",
         [](PointParameters& p, Env&) { p.PhaseMask = kPhaseAOnly; },
         {{ph(128), "go"}, {"5000", "@"}, {ph(kPhaseAOnly), "pause5000"}, {"5000", "@"}},
         {}},
        {"after a stand reset: settling, no union with the unknown phases",
         [](PointParameters&, Env& e) {
             // The nominal voltage and current are put back after the reset, and no voltage or
             // current block is then expected. With the old phases unknown there is nothing to
             // combine, so the list starts with the first step of 5000. SPS mode is on, so "G"
             // comes before the frequency.
             e.ss().setUnknown();
             e.session.setSpsMode(true);
             e.ss().Unom = 57.7;
             e.ss().Inom = 5;
         },
         {{"5000", "@"}, {ph(128), "pause5000"}, {"5000", "@"}, {"G", "F"}, {"50=", "pause5000"}},
         {}},
        {"current percentage only",
         [](PointParameters& p, Env&) { p.PercentI = 20; },
         {{"C", "go"}, {"=", "I"}, {"5=", "IP"}, {"20=", "CC"}, {"C", "pause3000"}},
         {}},
        {"phases and voltage",
         [](PointParameters& p, Env& e) {
             // Starts from A only and goes to B only, with both on in between as 164. The voltage
             // block has to wait until the second step of 5000 is queued, so the voltage is
             // changed with the new phases already in place.
             e.ss().PhaseMask = kPhaseAOnly;
             p.PhaseMask = kPhaseBOnly;
             p.PercentU = 90;
         },
         {{ph(kPhaseAOnly & kPhaseBOnly), "go"},
          {"5000", "@"},
          {ph(kPhaseBOnly), "pause5000"},
          {"5000", "@"},
          {"@=", "U"},
          {"57.7=", "UP"},
          {"90=", "."},
          {"@", "pause3000"}},
         {"57:7="}},
    };
    runUpdateTable(cases, &SourceSetup::UpdateConverterSourceSetup);
}
