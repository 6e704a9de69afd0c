/*
 * Checks ProgramTable, the Qt model behind the grid in which a program is edited, without a view
 * or a database. A test hands it a program and, where calculated values matter, a type record, and
 * then reads cells or edits them through setData and the row methods. Afterwards it looks at the
 * displayed text, the flags or the program held by the model. The point's kind decides which cells
 * are in use, and each change of rows renumbers the points.
 */
#include "core/catalog/programtable.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace provixm;
using namespace provixm::catalog;
using data::PointKind;
using C = PointColumn;

namespace {

TestProgram ErrorPoints(std::initializer_list<double> currents) {
    TestProgram t;
    t.PNameTable = QStringLiteral("П");
    for (double i : currents) {
        data::TestPoint p = TestProgram::DefaultPoint();
        p.PPersentI = i;
        t.Points.append(p);
    }
    return t;
}

// PUnom is the same for all types here, as the tests vary only the currents.
data::TipRecord Tip(double inom, double imax) {
    data::TipRecord t;
    t.PUnom = 57.7;
    t.PInom = inom;
    t.PImax = imax;
    return t;
}

QModelIndex Cell(const ProgramTable& m, int row, C c) {
    return m.index(row, int(c));
}

} // namespace

TEST(ProgramTable, CodesAndCalculatedColumnsReadAsTheMainProgramShowsThem) {
    ProgramTable m;
    TestProgram t = ErrorPoints({120});
    t.Points[0].PKM = 0.5;
    t.Points[0].PLC = 1;
    // The program and the type are set separately; the calculated columns need both.
    m.setProgram(t);
    m.setTip(Tip(5, 10));
    EXPECT_EQ(m.text(0, C::PNumPoint1), "1");
    EXPECT_EQ(m.text(0, C::PLC), "L");
    EXPECT_EQ(m.text(0, C::PMode), "п");
    EXPECT_EQ(m.text(0, C::PU), "57.70");
    // 120 % of the nominal 5 A is 6 A. The angle below follows from the power factor: the arc
    // cosine of 0.5 is 60 degrees.
    EXPECT_EQ(m.text(0, C::PI), "6.000");
    EXPECT_EQ(m.text(0, C::PAngle), "60.0");
    EXPECT_EQ(m.headerData(int(C::PPersentI), Qt::Horizontal).toString(), "%I");
    EXPECT_EQ(m.headerData(int(C::PTimeS), Qt::Horizontal).toString(), "Т,сек(мин)");
    // Phase columns are check boxes, so their value is read by the check state role and not as
    // text.
    EXPECT_EQ(m.data(Cell(m, 0, C::PPhaseUA), Qt::CheckStateRole).toInt(), Qt::Checked);
    // Without a type the calculated values are empty and the current is not judged.
    m.setTip(std::nullopt);
    EXPECT_EQ(m.text(0, C::PI), QString());
}

TEST(ProgramTable, TheCurrentCellIsColouredByTheTypesMaximumAndTenAmperes) {
    const struct {
        double percent, inom, imax;
        session::Rgb colour;
    } cases[] = {
        {100, 5, 5, session::kWhite},     // at PImax
        {120, 5, 5, session::kLightRed},  // above PImax
        {250, 5, 20, session::kRed},      // 12.5 A: above 10 A, within PImax
        {250, 5, 10, session::kLightRed}, // above both: PImax wins
    };
    for (const auto& c : cases) {
        // The trace shows the current in amperes, for example 250 % of 5 A as 12.5.
        SCOPED_TRACE(c.percent * c.inom / 100);
        ProgramTable m;
        m.setProgram(ErrorPoints({c.percent}));
        m.setTip(Tip(c.inom, c.imax));
        EXPECT_EQ(m.background(0, C::PPersentI), c.colour);
        // Only the current's cell is judged; another column reports no colour at all.
        EXPECT_FALSE(m.background(0, C::PKM));
    }
}

TEST(ProgramTable, OnlyTheFieldsAPointKindUsesAreShownAndEditable) {
    ProgramTable m;
    m.setProgram(ErrorPoints({100}));
    // Changing the kind adds or removes no rows, so this index stays valid through all cases.
    const QModelIndex mode = Cell(m, 0, C::PMode);
    const struct {
        const char* kind;
        std::vector<C> hidden;
        std::vector<C> shown;
    } cases[] = {
        {"п", {C::PEnergy, C::PTarif}, {C::PMeasureMax, C::PCountMeasure, C::PTimeS}},
        {"ч", {C::PMeasureMax, C::PMeasureMin, C::PCountMeasure, C::PEnergy}, {C::PTimeS}},
        {"с", {C::PMeasureMax, C::PCountMeasure, C::PTarif}, {C::PTimeS}},
        {"су", {C::PTimeS, C::PCountMeasure}, {C::PEnergy, C::PTarif, C::PMeasureMax}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The same point is switched from kind to kind, so each case also shows that fields hidden
        // by the previous kind become available again.
        ASSERT_TRUE(m.setData(mode, QString::fromUtf8(c.kind)));
        for (C h : c.hidden) {
            // A field that the kind does not use is concealed, reads as empty and refuses editing;
            // the three must agree.
            EXPECT_TRUE(m.concealed(0, h)) << int(h);
            EXPECT_EQ(m.text(0, h), QString());
            EXPECT_FALSE(m.flags(Cell(m, 0, h)) & Qt::ItemIsEditable);
        }
        for (C s : c.shown)
            EXPECT_TRUE(m.flags(Cell(m, 0, s)) & Qt::ItemIsEditable) << int(s);
    }
    // The number follows from the row and PI from the type and the percentage, so neither is typed
    // in.
    EXPECT_FALSE(m.flags(Cell(m, 0, C::PNumPoint1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(Cell(m, 0, C::PI)) & Qt::ItemIsEditable);
}

TEST(ProgramTable, EditsParseTheOperatorsTextAndRefuseWhatIsNoValue) {
    ProgramTable m;
    m.setProgram(ErrorPoints({100}));
    // The spy must be attached after setProgram and before the first edit, so that it counts only
    // what the edits cause.
    QSignalSpy modified(&m, &ProgramTable::modifiedChanged);
    // "." is the decimal point; a comma, or a value beyond the field's range, is refused.
    EXPECT_FALSE(m.setData(Cell(m, 0, C::PKM), "0,8"));
    EXPECT_FALSE(m.setData(Cell(m, 0, C::PKM), "1.2"));
    EXPECT_TRUE(m.setData(Cell(m, 0, C::PKM), "0.8"));
    // A lower case letter is accepted and stored as code 2.
    EXPECT_TRUE(m.setData(Cell(m, 0, C::PLC), "c"));
    EXPECT_TRUE(m.setData(Cell(m, 0, C::PPhaseUB), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(m.setData(Cell(m, 0, C::PFrequency), "fifty"));
    EXPECT_FALSE(m.setData(Cell(m, 0, C::PLC), "R"));
    EXPECT_FALSE(m.setData(Cell(m, 0, C::PMode), "прогр"));
    const data::TestPoint& p = m.program().Points[0];
    EXPECT_DOUBLE_EQ(p.PKM, 0.8);
    EXPECT_EQ(p.PLC, 2);
    EXPECT_FALSE(p.PPhaseUB);
    // The refused text "fifty" must leave the former 50 and not turn into 0.
    EXPECT_DOUBLE_EQ(p.PFrequency, 50);
    EXPECT_TRUE(m.isModified());
    // Three edits succeeded but the signal came once, because it reports the change from
    // unmodified to modified and not each edit.
    EXPECT_EQ(modified.count(), 1);
}

TEST(ProgramTable, AddInsertDeleteAndMoveKeepThePointNumbersInOrder) {
    ProgramTable m;
    m.setProgram(ErrorPoints({1, 2, 3}));
    // Both helpers read the model's program anew on each call, so they show the state after the
    // latest step.
    auto currents = [&m] {
        QVector<double> c;
        for (const auto& p : m.program().Points)
            c << p.PPersentI;
        return c;
    };
    auto numbers = [&m] {
        QVector<int> n;
        for (const auto& p : m.program().Points)
            n << p.PNumPoint1;
        return n;
    };
    EXPECT_EQ(m.insertPoint(1), 1); // repeats the point before it
    EXPECT_EQ(currents(), (QVector<double>{1, 1, 2, 3}));
    // The second argument is the direction: -1 moves the point one row up, +1 one row down. At
    // either end of the list the move is refused.
    EXPECT_TRUE(m.movePoint(3, -1));
    EXPECT_EQ(currents(), (QVector<double>{1, 1, 3, 2}));
    EXPECT_FALSE(m.movePoint(0, -1));
    EXPECT_FALSE(m.movePoint(3, +1));
    EXPECT_TRUE(m.removePoint(0));
    // After the removal the currents are 1, 3, 2; the added point repeats the last one, giving 1,
    // 3, 2, 2, and its row 3 is returned.
    EXPECT_EQ(m.addPoint(), 3);
    EXPECT_EQ(currents(), (QVector<double>{1, 3, 2, 2}));
    EXPECT_EQ(numbers(), (QVector<int>{1, 2, 3, 4}));
    EXPECT_EQ(m.text(3, C::PNumPoint1), "4");
}
