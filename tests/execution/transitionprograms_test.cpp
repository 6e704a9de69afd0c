/*
 * Drives the transition methods of NextPointPrograms and compares the steps they queue with
 * written-out lists. In a case, the session's stand state says where the stand is and
 * PointParameters where it has to go; both start from the same base point, so what a case changes
 * decides which extra steps appear. NextCountingDevicePoint has its own loop because it also takes
 * the program rows and an index. The other tables go through runNextTable, where a case can also
 * give the expected wire texts and a check of the stand state recorded afterwards.
 */
#include "core/data/testpoint.h"
#include "core/execution/nextpointprograms.h"
#include "programfixture.h"

using provixm::data::PointKind;
using provixm::session::ResultKind;

using namespace provixm;
using namespace provixm::execution;
using namespace provixm::execution::testing;

namespace {

// Sets just the fields the search for an earlier point depends on: number, kind and measurement
// count. A count of 0 stands for a point that was skipped.
data::TestPoint row(int number, int mode, int count) {
    data::TestPoint r;
    r.PNumPoint1 = number;
    r.PMode = provixm::data::PointKindFromNumber(mode);
    r.PCountMeasure = count;
    return r;
}

// Closes the queue of a counting device transition. The third step carries the energy: 1000 here,
// while EnergyWh = 12.5 puts "12.5" in the same place in SourceUpdateComesFirst.
const std::vector<Step> kEnergyTail = {{"=", "T"}, {"1", "E"}, {"1000", "go"}, {"=", "go"}};

// Takes the first list by value, so a shared constant such as kReturnLead can be extended for one
// case without changing it for the next.
std::vector<Step> join(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// The lead step depends on the points before the current one. A measured error point gives "=",
// found by going back over skipped points and number gaps; a measured sensitivity point gives ";".
// A counting device directly before gives no lead, even if it was skipped. With rows 1 (error) and
// 2 (sensitivity) both at count 0, the result is ";", so an unmeasured error point does not bring
// "=".
TEST(NextCountingDevicePoint, Table) {
    const struct {
        const char* name;
        QVector<data::TestPoint> rows;
        // A position in rows, not a point number: with rows numbered 3, 1, 2 the index 0 selects
        // point 3, and point 1 is then found by its number. The warm-up row has number 0 and does
        // not count as an earlier point, although its count is 30.
        int currentIndex;
        std::vector<Step> lead; // the step before the energy steps, if any
    } cases[] = {
        {"after a measured error point", {row(1, 0, 5), row(2, 3, 1)}, 1, {{"=", "C"}}},
        {"after a measured sensitivity point", {row(1, 1, 1), row(2, 3, 1)}, 1, {{";", "C"}}},
        {"error point measured before a creep point that was skipped",
         {row(1, 0, 5), row(2, 2, 0), row(3, 3, 1)},
         2,
         {{"=", "C"}}},
        {"measured sensitivity, then a skipped counting device point",
         {row(1, 1, 3), row(2, 3, 0), row(3, 3, 1)},
         2,
         {}},
        {"no earlier point measured: search ends at the first point",
         {row(1, 0, 0), row(2, 1, 0), row(3, 3, 1)},
         2,
         {{";", "C"}}},
        {"no earlier point measured, the point before is a counting device",
         {row(1, 0, 0), row(2, 3, 0), row(3, 3, 1)},
         2,
         {}},
        {"the first point itself", {row(1, 3, 1)}, 0, {}},
        {"the first point after the warm-up row", {row(0, 5, 30), row(1, 3, 1)}, 1, {}},
        {"rows found by point number, not by position",
         {row(3, 3, 1), row(1, 0, 2), row(2, 1, 0)},
         0,
         {{"=", "C"}}},
        {"a gap in the numbering counts as not measured",
         {row(1, 0, 4), row(3, 3, 1)},
         1,
         {{"=", "C"}}},
    };
    for (const auto& c : cases) {
        Env env;
        // With the stand already at the base point, no source steps are queued, which leaves just
        // the lead and the energy steps to compare.
        env.ss() = stateAt(basePoint());
        PointParameters p = basePoint();
        p.PointMode = PointKind::CountingDevice;
        EXPECT_TRUE(NextPointPrograms(env.queue, env.session)
                        .NextCountingDevicePoint(p, c.rows, c.currentIndex))
            << c.name;
        EXPECT_EQ(dump(env.queue.entries()), stepsOf(join(c.lead, kEnergyTail))) << c.name;
    }
}

TEST(NextCountingDevicePoint, SourceUpdateComesFirst) {
    Env env;
    env.ss() = stateAt(basePoint());
    // Differs from the base point's 100 percent, so the current has to be set again before
    // anything else happens.
    env.ss().PercentI = 0.4;
    PointParameters p = basePoint();
    p.EnergyWh = 12.5;
    NextPointPrograms(env.queue, env.session)
        .NextCountingDevicePoint(p, {row(1, 1, 2), row(2, 3, 1)}, 1);
    // Three groups in fixed order: five steps that bring the source to 100 percent, the ";" lead
    // owed to the measured sensitivity point in row 1, then the four energy steps.
    EXPECT_EQ(dump(env.queue.entries()), stepsOf({{"C", "go"},
                                                  {"=", "I"},
                                                  {"5=", "IP"},
                                                  {"100=", "CC"},
                                                  {"C", "pause3000"},
                                                  {";", "C"},
                                                  {"=", "T"},
                                                  {"1", "E"},
                                                  {"12.5", "go"},
                                                  {"=", "go"}}));
    // On the wire a decimal point becomes ":" and a minus becomes ";", so 12.5 goes out as "12:5".
    // Whole numbers such as "5=" and "100=" do not appear in this list, which is why it has one
    // entry.
    EXPECT_EQ(wireOfSigned(env.queue), std::vector<std::string>{"12:5"});
    // The queued energy must also land in the stand state, since later transitions compare the
    // next point against that state.
    EXPECT_EQ(env.ss().EnergyWh, 12.5);
}

namespace {

// Starts the return to error measurement, after the source steps if there are some. The third step
// carries the meter constant: 0.5 from the base point, or "0.8=" when a case sets 0.8.
const std::vector<Step> kReturnLead = {
    {"=", "null2000"}, {"=", "C "}, {"0.5=", "pause"}, {"=", "pause"}};

} // namespace

// After the lead, a changed factor or time adds a block of six steps. Its second step carries the
// factor and its last one the time; a value that did not change is confirmed with a bare "=". A
// changed Fictive flag adds a single "0" step instead.
TEST(ReturnToErrorMeasurement, Table) {
    const std::vector<NextCase> cases = {
        {"same factor and time", [](PointParameters&, Env&) {}, kReturnLead, {"0:5="}},
        {"from a sensitivity test: current first",
         [](PointParameters&, Env& e) { e.ss().PercentI = 0.4; },
         join({{"C", "go"}, {"=", "I"}, {"5=", "IP"}, {"100=", "CC"}, {"C", "pause3000"}},
              kReturnLead),
         {"0:5="}},
        {"meter constant sent and recorded",
         [](PointParameters& p, Env&) { p.MeterConstant = 0.8; },
         {{"=", "null2000"}, {"=", "C "}, {"0.8=", "pause"}, {"=", "pause"}},
         {"0:8="},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.MeterConstant, 0.8); }},
        {"unity factor after 0.5 L",
         [](PointParameters&, Env& e) {
             // Here the stand is off unity and the next point is not, so the factor goes out as
             // plain "1=", without the load-character suffix that -1 and 0.5 L get.
             e.ss().Km = 0.5;
             e.ss().LC = 1;
         },
         join(kReturnLead, {{"=", "C"},
                            {"1=", "pause3000"},
                            {"=", "pause5000"},
                            {"=", "C"},
                            {"=", "T"},
                            {"=", "go"}}),
         {"0:5="}},
        {"factor -1 takes the load-character form",
         [](PointParameters& p, Env&) { p.Km = -1; },
         join(kReturnLead, {{"=", "C"},
                            {"-1=H=", "pause3000"},
                            {"=", "pause5000"},
                            {"=", "C"},
                            {"=", "T"},
                            {"=", "go"}}),
         {"0:5=", ";1=H="},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.Km, -1); }},
        {"factor 0.5 L",
         [](PointParameters& p, Env&) {
             // Km and LC together choose the text: 0.5 with LC 1 gives "0.5=I=", while -1 gives
             // "-1=H=".
             p.Km = 0.5;
             p.LC = 1;
         },
         join(kReturnLead, {{"=", "C"},
                            {"0.5=I=", "pause3000"},
                            {"=", "pause5000"},
                            {"=", "C"},
                            {"=", "T"},
                            {"=", "go"}}),
         {"0:5=", "0:5=I="}},
        {"time alone at unity factor",
         [](PointParameters& p, Env&) { p.TimeS = 20; },
         join(kReturnLead, {{"=", "C"},
                            {"=", "pause3000"},
                            {"=", "pause5000"},
                            {"=", "C"},
                            {"=", "T"},
                            {"20=", "go"}}),
         {"0:5="},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.TimeS, 20); }},
        {"time alone at an unchanged -1: only a signed 1 is unity",
         [](PointParameters& p, Env& e) {
             // Both sides are set to -1, so only the time differs. The factor step is then "=="
             // rather than the "=" used at unity, which shows that the test for unity must look at
             // the sign and not just the magnitude.
             e.ss().Km = p.Km = -1;
             p.TimeS = 20;
         },
         join(kReturnLead, {{"=", "C"},
                            {"==", "pause3000"},
                            {"=", "pause5000"},
                            {"=", "C"},
                            {"=", "T"},
                            {"20=", "go"}}),
         {"0:5="}},
        {"fictive load switched",
         [](PointParameters& p, Env&) { p.Fictive = true; },
         join(kReturnLead, {{"0", "go"}}),
         {"0:5="},
         true,
         [](const Env& e) { EXPECT_TRUE(e.session.StandState.Fictive); }},
    };
    runNextTable(cases, &NextPointPrograms::ReturnToErrorMeasurement);
}

namespace {

// The stand at a creep point: voltages only, no current.
void atCreep(Env& e) {
    e.ss().PercentI = 0;
    // Must go together with PercentI = 0, because a next point at 0 percent gets this same mask.
    // With a different mask here, the creep to creep cases would queue source steps although
    // nothing differs.
    e.ss().PhaseMask = 184;
}

// The two mask steps differ in meaning: the first is 128 here and on the way to creep, while the
// second carries the next point's mask, 128 here and 184 for creep.
const std::vector<Step> kCreepToSensitivity = {{"C", "go"},       {"=", "I"},   {ph(128), "go"},
                                               {ph(128), "go"},   {"5=", "IP"}, {"0.4=", "CC"},
                                               {"C", "pause3000"}};

} // namespace

// A change between kinds takes one pass of closing steps; creep to creep repeats the "C" and "T"
// steps around a pause. A new factor goes in ahead of the closing steps for a change of kind, but
// inside the first pass for creep to creep.
TEST(StartAdditionalTest, Table) {
    const std::vector<NextCase> cases = {
        {"creep to sensitivity, unity factor kept",
         [](PointParameters& p, Env& e) {
             atCreep(e);
             // Tells the program which test has just ended. Combined with 0.4 percent for the next
             // point, this makes it a change from creep to sensitivity.
             e.session.setResultKind(ResultKind::Creep);
             p.PercentI = 0.4;
         },
         join(kCreepToSensitivity, {{"=", "pause"}, {"=", "C"}, {"=", "T"}, {"=", "go"}}),
         {"0:4="}},
        {"creep to sensitivity with factor 0.5 L",
         [](PointParameters& p, Env& e) {
             atCreep(e);
             e.session.setResultKind(ResultKind::Creep);
             p.PercentI = 0.4;
             // The value 0.5 is not sent as a number: the factor shows up as one extra "1" step,
             // and the wire list holds just the current. The state must still record Km 0.5 and LC
             // 1.
             p.Km = 0.5;
             p.LC = 1;
         },
         join(kCreepToSensitivity,
              {{"1", "go"}, {"=", "pause"}, {"=", "C"}, {"=", "T"}, {"=", "go"}}),
         {"0:4="},
         true,
         [](const Env& e) {
             EXPECT_EQ(e.session.StandState.Km, 0.5);
             EXPECT_EQ(e.session.StandState.LC, 1);
         }},
        {"after a counting device test: meter constant sent",
         [](PointParameters& p, Env& e) {
             e.session.setResultKind(ResultKind::CounterFinished);
             p.PercentI = 0.4;
             // The new constant fills the step that waits for "T", which is a bare "=" in the
             // creep to sensitivity cases, and the time fills the last step as "15=".
             p.MeterConstant = 0.8;
             p.TimeS = 15;
         },
         {{"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"0.4=", "CC"},
          {"C", "pause3000"},
          {"=", "pause"},
          {"=", "C"},
          {"0.8=", "T"},
          {"15=", "go"}},
         {"0:4=", "0:8="},
         true,
         [](const Env& e) {
             EXPECT_EQ(e.session.StandState.MeterConstant, 0.8);
             EXPECT_EQ(e.session.StandState.TimeS, 15);
         }},
        {"creep to creep, nothing differs",
         [](PointParameters& p, Env& e) {
             atCreep(e);
             e.session.setResultKind(ResultKind::Creep);
             p.PercentI = 0;
         },
         {{"=", "C"}, {"=", "T"}, {"=", "pause"}, {"=", "C"}, {"=", "T"}, {"=", "go"}}},
        {"creep to creep with factor -1",
         [](PointParameters& p, Env& e) {
             atCreep(e);
             e.session.setResultKind(ResultKind::Creep);
             p.PercentI = 0;
             // In this transition -1 is written with the minus behind the digit, "1-", and so
             // reaches the wire as "1;".
             p.Km = -1;
             p.TimeS = 20;
         },
         {{"=", "C"},
          {"1-", "go"},
          {"=", "T"},
          {"=", "pause"},
          {"=", "C"},
          {"=", "T"},
          {"20=", "go"}},
         {"1;"},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.Km, -1); }},
    };
    // A lambda is needed because the method takes a second argument that the table runner does not
    // supply. False lets a new factor through; the cases run with true further down expect it to
    // be held back.
    runNextTable(cases, [](NextPointPrograms& programs, const PointParameters& p) {
        return programs.StartAdditionalTest(p, false);
    });

    const std::vector<NextCase> same = {
        {"same kind, source changed: the factor is not sent",
         [](PointParameters& p, Env& e) {
             e.ss().PercentI = 0.4;
             e.session.setResultKind(ResultKind::Sensitivity);
             p.PercentI = 0.2;
             // Asks for a factor that must not reach the queue. Km therefore has to stay 1 in the
             // recorded state, or the state would claim a setting the stand was not given.
             p.Km = 0.5;
             p.LC = 1;
         },
         {{"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"0.2=", "CC"},
          {"C", "pause3000"},
          {"=", "C"},
          {"=", "T"},
          {"=", "pause"},
          {"=", "C"},
          {"=", "T"},
          {"=", "go"}},
         {"0:2="},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.Km, 1); }},
        {"same kind, nothing differs",
         [](PointParameters& p, Env& e) {
             atCreep(e);
             p.PercentI = 0;
         },
         {{"=", "C"}, {"=", "T"}, {"=", "pause"}, {"=", "C"}, {"=", "T"}, {"=", "go"}}},
    };
    runNextTable(same, [](NextPointPrograms& programs, const PointParameters& p) {
        return programs.StartAdditionalTest(p, true);
    });
}

// The "FP" and "C" steps appear when the stand leaves a factor other than 1, as from 0.5 L or -1.
// From unity they are absent, even when the next point is at -1.
TEST(ErrorToAdditionalTest, Table) {
    const std::vector<NextCase> cases = {
        {"error point to creep point: currents off after the current entry",
         [](PointParameters& p, Env&) { p.PercentI = 0; },
         {{"C", "go"},
          {"=", "I"},
          {ph(128), "go"},
          {ph(184), "go"},
          {"5=", "IP"},
          {"0=", "CC"},
          {"C", "pause3000"},
          {"=1", "go"},
          {"=", "T"},
          {"=", "go"}},
         {},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.PhaseMask, 184); }},
        {"from factor 0.5 L to a unity sensitivity point",
         [](PointParameters& p, Env& e) {
             // Leaving 0.5 L for unity needs the "1" step ahead of "=1", and the record must
             // return LC to 0 along with Km to 1.
             e.ss().Km = 0.5;
             e.ss().LC = 1;
             p.PercentI = 0.4;
         },
         {{"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"0.4=", "CC"},
          {"C", "pause3000"},
          {"1", "go"},
          {"=1", "go"},
          {"=", "FP"},
          {"=", "C"},
          {"=", "T"},
          {"=", "go"}},
         {"0:4="},
         true,
         [](const Env& e) {
             EXPECT_EQ(e.session.StandState.Km, 1);
             EXPECT_EQ(e.session.StandState.LC, 0);
         }},
        {"to a sensitivity point at -1 for 20 minutes",
         [](PointParameters& p, Env&) {
             p.PercentI = 0.4;
             p.Km = -1;
             p.TimeS = 20;
         },
         {{"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"0.4=", "CC"},
          {"C", "pause3000"},
          {"1-", "go"},
          {"=1", "go"},
          {"=", "T"},
          {"20=", "go"}},
         {"0:4=", "1;"},
         true,
         [](const Env& e) {
             EXPECT_EQ(e.session.StandState.Km, -1);
             EXPECT_EQ(e.session.StandState.TimeS, 20);
         }},
        {"from -1 at the same factor: the stand asks for it again",
         [](PointParameters& p, Env& e) {
             // Equal factors on both sides suppress the factor step itself, but the "FP" and "C"
             // steps remain because the stand was at -1.
             e.ss().Km = p.Km = -1;
             p.PercentI = 0.4;
         },
         {{"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"0.4=", "CC"},
          {"C", "pause3000"},
          {"=1", "go"},
          {"=", "FP"},
          {"=", "C"},
          {"=", "T"},
          {"=", "go"}},
         {"0:4="}},
    };
    runNextTable(cases, &NextPointPrograms::ErrorToAdditionalTest);
}
