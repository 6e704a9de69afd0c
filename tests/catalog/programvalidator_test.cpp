/*
 * Builds a valid program of measuring points, breaks or varies it, and compares the list of
 * problems that ProgramValidator::Check returns with the expected one. The table test changes one
 * thing per row in a fresh copy, so each row must yield exactly one problem. The second argument
 * of Check selects the rules by instrument: with 1, or without it, additional kinds of point are
 * accepted, with 2 they are refused.
 */
#include "core/catalog/programvalidator.h"

#include <functional>
#include <gtest/gtest.h>

using namespace provixm;
using namespace provixm::catalog;
using data::PointKind;

namespace {

// One default point is added per kind, in the order given, so kinds[i] becomes Points[i] and
// messages call it point i + 1.
TestProgram Program(std::initializer_list<PointKind> kinds) {
    TestProgram t;
    t.PNameTable = QStringLiteral("Поверка");
    for (PointKind k : kinds) {
        data::TestPoint p = TestProgram::DefaultPoint();
        p.PMode = k;
        // A counting-device point with PEnergy 0 is refused, as a case below shows, so it gets an
        // energy here for the unbroken program to pass.
        if (k == PointKind::CountingDevice)
            p.PEnergy = 0.01;
        t.Points.append(p);
    }
    // Runs after the last append so that the numbering covers the whole list.
    t.Renumber();
    return t;
}

struct ProgramCase {
    const char* what;
    std::function<void(TestProgram&)> change;
    const char* expected; // a part of the one problem reported
};

} // namespace

TEST(ProgramValidator, AProgramOfEveryPointKindPassesForAMeter) {
    const TestProgram t = Program(
        {PointKind::Error, PointKind::Sensitivity, PointKind::Creep, PointKind::CountingDevice});
    EXPECT_EQ(ProgramValidator::Check(t), QStringList());
    EXPECT_EQ(ProgramValidator::Check(t, 1), QStringList());
}

TEST(ProgramValidator, EachBrokenRuleGivesOneProblemNamingThePoint) {
    // Indexes start at 0 and the messages count from 1: breaking Points[3] must be reported as
    // "Точка 4".
    const ProgramCase cases[] = {
        {"no name", [](auto& t) { t.PNameTable = " "; }, "Не задано название"},
        {"name too long", [](auto& t) { t.PNameTable = QString(21, 'x'); }, "длиннее 20"},
        {"no points", [](auto& t) { t.Points.clear(); }, "нет точек"},
        {"warm-up row", [](auto& t) { t.Points[1].PMode = PointKind::WarmUp; },
         "Точка 2: неизвестный режим 5"},
        {"counting device without energy", [](auto& t) { t.Points[3].PEnergy = 0; },
         "Точка 4: PEnergy"},
        {"current above the stand", [](auto& t) { t.Points[0].PPersentI = 1001; },
         "Точка 1: PPersentI"},
        {"frequency below", [](auto& t) { t.Points[0].PFrequency = 45; }, "Точка 1: PFrequency"},
        {"power factor above 1", [](auto& t) { t.Points[0].PKM = 1.5; }, "Точка 1: PKM"},
        {"no voltage phase",
         [](auto& t) {
             t.Points[0].PPhaseUA = t.Points[0].PPhaseUB = t.Points[0].PPhaseUC = false;
         },
         "Точка 1: не включена ни одна фаза напряжения"},
        {"no measurements", [](auto& t) { t.Points[0].PCountMeasure = 0; },
         "Точка 1: количество измерений"},
        {"limits reversed", [](auto& t) { t.Points[0].PMeasureMin = 2; }, "Точка 1: нижний предел"},
        {"no current phase",
         [](auto& t) {
             t.Points[0].PPhaseIA = t.Points[0].PPhaseIB = t.Points[0].PPhaseIC = false;
         },
         "Точка 1: не включена ни одна фаза тока"},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases address Points[1] and Points[3], so the number and order of these kinds
        // matter.
        TestProgram t = Program({PointKind::Error, PointKind::Sensitivity, PointKind::Creep,
                                 PointKind::CountingDevice});
        c.change(t);
        const QStringList problems = ProgramValidator::Check(t);
        // Exactly one problem also means that a broken value draws no follow-up messages. The
        // assertion stops here because problems[0] is read next.
        ASSERT_EQ(problems.size(), 1) << problems.join('|').toStdString();
        EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.expected)))
            << problems[0].toStdString();
    }
}

TEST(ProgramValidator, AConverterProgramRefusesAdditionalTestsAsTheRunControlDoes) {
    for (PointKind extra : {PointKind::Sensitivity, PointKind::Creep, PointKind::CountingDevice}) {
        SCOPED_TRACE(ToNumber(extra));
        const QStringList problems = ProgramValidator::Check(Program({PointKind::Error, extra}), 2);
        ASSERT_EQ(problems.size(), 1);
        EXPECT_EQ(problems[0], QStringLiteral("В режиме измерения погрешности преобразователя не "
                                              "должно быть дополнительных тестов!"));
    }
    // Two error points pass, so it is the kind of the extra point that is refused and not the
    // number of points.
    EXPECT_EQ(ProgramValidator::Check(Program({PointKind::Error, PointKind::Error}), 2),
              QStringList());
}

TEST(ProgramValidator, ACreepPointWithoutCurrentNeedsNoCurrentPhaseNorLimits) {
    TestProgram t = Program({PointKind::Creep});
    data::TestPoint& p = t.Points[0];
    // Without current the point is accepted with no current phase and a count of 0, both of which
    // the table above shows refused for an error point.
    p.PPersentI = 0;
    p.PPhaseIA = p.PPhaseIB = p.PPhaseIC = false;
    p.PMeasureMax = p.PMeasureMin = 0;
    p.PCountMeasure = 0;
    EXPECT_EQ(ProgramValidator::Check(t), QStringList());
}
