/*
 * Checks the table model that shows a test program's points, by reading it as a view would: cell
 * texts, colours, flags and header roles. One test runs the hiding rule as a plain function; the
 * others put a grid over an opened stand, change the stand's mode, regime, meter type or current
 * row, and expect the grid to follow. What the user edits is then looked up in the session's rows
 * and, through a second connection, in the database file. The grid has to be opened before a test
 * touches it, and settings that shape the rows have to be posted before the mode starts.
 */
#include "standtest.h"

#include "core/execution/programgrid.h"

#include <QSignalSpy>

namespace provixm::execution::test {
namespace {

using C = ProgramColumn;

// The flags go by position in the kinds array, not by kind number: hidden[4] answers for kind 5,
// since kind 4 is not in the table. PTimeS, for example, is hidden for kind 3 alone.
TEST(ProgramGridRules, ValuesHiddenByPointKind) {
    struct Case {
        C column;
        std::array<bool, 5> hidden; // kinds 0, 1, 2, 3, 5
    };
    const Case cases[] = {
        {C::PMeasureMax, {false, true, true, false, false}},
        {C::PMeasureMin, {false, true, true, false, false}},
        {C::PCountMeasure, {false, true, true, true, true}},
        {C::PTimeS, {false, false, false, true, false}},
        {C::PPersentI, {false, false, false, false, false}},
        {C::PMode, {false, false, false, false, false}},
    };
    // Must keep the order and length of the hidden flags; a further kind needs a place in both
    // arrays and in the loop's bound of 5.
    const int kinds[] = {0, 1, 2, 3, 5};
    for (const Case& c : cases)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(ConcealedByPointKind(c.column, kinds[k]), c.hidden[k])
                << "column " << int(c.column) << " kind " << kinds[k];
}

class ProgramGridTest : public StandTest {
protected:
    // The stand is opened first because the grid is built on its data and its window.
    void openGrid() {
        openStand();
        grid_ = std::make_unique<ProgramGrid>(stand_->Data(), stand_->Window());
    }
    // Asks through data() and so gets what is displayed: a concealed value comes back empty here,
    // while the grid's own text() still returns it.
    QString text(int row, C column, int role = Qt::DisplayRole) {
        return grid_->data(grid_->index(row, int(column)), role).toString();
    }
    // Stays a QVariant so that a cell without a colour of its own (null) can be told from black,
    // which is 0.
    QVariant rgb(int row, C column) {
        return grid_->data(grid_->index(row, int(column)), ProgramGrid::BackgroundRgbRole);
    }
    bool visible(C column) {
        return grid_->headerData(int(column), Qt::Horizontal, ProgramGrid::VisibleRole).toBool();
    }

    std::unique_ptr<ProgramGrid> grid_;
};

// A cell's place in the list is its column number. Width 0 stands for a column that reports no
// width, which the loop turns from null into 0 before comparing.
TEST_F(ProgramGridTest, ColumnTitlesAndWidths) {
    openGrid();
    const std::pair<const char*, int> columns[] = {
        {"№", 35},         {"%U", 0},          {"UA", 25},         {"UB", 26},    {"UC", 26},
        {"%I", 0},         {"IA", 25},         {"IB", 26},         {"IC", 28},    {"KM", 36},
        {"LC", 35},        {"Частота, Гц", 0}, {"Т,сек(мин)", 66}, {"% max", 53}, {"% min", 50},
        {"Кол. Изм.", 62}, {"Режим", 0},
    };
    // Stops the test on a mismatch, as the loop runs to the model's count and would read past the
    // end of the list.
    ASSERT_EQ(grid_->columnCount(), int(std::size(columns)));
    for (int c = 0; c < grid_->columnCount(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(grid_->headerData(c, Qt::Horizontal).toString(),
                  QString::fromUtf8(columns[c].first));
        const QVariant width = grid_->headerData(c, Qt::Horizontal, ProgramGrid::WidthRole);
        EXPECT_EQ(width.isNull() ? 0 : width.toInt(), columns[c].second);
    }
}

// One grid lives through all the rows, so columns have to come back as well as go: regime 3 hides
// all four, and the row after it needs them again. The count column needs mode 2, and regime 2
// drops just the time.
TEST_F(ProgramGridTest, ColumnsShownByWorkingModeAndRegime) {
    struct Case {
        const char* tip;
        int mode;
        int regime;
        bool timeS, max, min, count;
    };
    const Case cases[] = {
        {"Альфа-1", 1, 1, true, true, true, false},
        {"Альфа-1", 1, 3, false, false, false, false},
        {"Альфа-1", 2, 1, true, true, true, true},
        {"Дельта-П", 2, 2, false, true, true, true},
        {"Дельта-П", 1, 3, false, false, false, false},
        {"Дельта-П", 1, 2, false, true, true, false},
    };
    openGrid();
    QSignalSpy changed(grid_.get(), &ProgramGrid::columnsChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tip) + " mode " + std::to_string(c.mode) + " regime " +
                     std::to_string(c.regime));
        ASSERT_TRUE(startMode(c.mode, QString::fromUtf8(c.tip)));
        ASSERT_TRUE(stand_->Modes().SelectRegime(session::RegimeFromNumber(c.regime)));
        EXPECT_EQ(visible(C::PTimeS), c.timeS);
        EXPECT_EQ(visible(C::PMeasureMax), c.max);
        EXPECT_EQ(visible(C::PMeasureMin), c.min);
        EXPECT_EQ(visible(C::PCountMeasure), c.count);
        EXPECT_TRUE(visible(C::PFrequency));
        EXPECT_TRUE(visible(C::PPersentI));
    }
    // The number of signals per change is left open here; the test needs no more than that the
    // view is told.
    EXPECT_GT(changed.count(), 0);
}

// Each click that changes the column gives exactly one signal, hence two for off and on.
TEST_F(ProgramGridTest, ExternalSynchronisationHidesTheFrequencyColumn) {
    openGrid();
    QSignalSpy changed(grid_.get(), &ProgramGrid::columnsChanged);
    grid_->DBFregOutAClick(true);
    EXPECT_FALSE(visible(C::PFrequency));
    grid_->DBFregOutAClick(false);
    EXPECT_TRUE(visible(C::PFrequency));
    EXPECT_EQ(changed.count(), 2);
}

// Every row gives the text displayed and the value behind it. An empty displayed text marks a
// concealed cell, so the expected ConcealedRole is derived from it and needs no field of its own.
TEST_F(ProgramGridTest, CodesShownAsTextsAndValuesHiddenByKind) {
    openGrid();
    // Posted before the mode starts, so that the program gets its warm-up as row 0 and point N
    // then sits in row N.
    hand().setValue("PProgon", 1);
    ASSERT_TRUE(hand().post());
    ASSERT_TRUE(startMode(2, QStringLiteral("Альфа-1")));
    ASSERT_EQ(grid_->rowCount(), 11); // the warm-up run and ten points
    struct Case {
        int row;
        C column;
        const char* shown;
        const char* value;
    };
    const Case cases[] = {
        {0, C::PMode, "прогр", "прогр"},
        {0, C::PCountMeasure, "", "6"}, // 60 s of warm-up in 10 s measurements
        {0, C::PLC, "*", "*"},
        {1, C::PMode, "п", "п"},
        {1, C::PNumPoint1, "1", "1"},
        {1, C::PPersentI, "5", "5"},
        {5, C::PKM, "0.5", "0.5"},
        {5, C::PLC, "L", "L"},
        {7, C::PLC, "C", "C"},
        {8, C::PMode, "ч", "ч"},
        {8, C::PPersentI, "0.4", "0.4"},
        {8, C::PMeasureMax, "", "0"},
        {8, C::PCountMeasure, "", "1"},
        {8, C::PTimeS, "1", "1"},
        {9, C::PMode, "с", "с"},
        {9, C::PMeasureMin, "", "0"},
        {10, C::PMode, "су", "су"},
        {10, C::PTimeS, "", "1"},
        {10, C::PMeasureMax, "1", "1"},
        {10, C::PCountMeasure, "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << int(c.column));
        EXPECT_EQ(text(c.row, c.column), QString::fromUtf8(c.shown));
        EXPECT_EQ(grid_->text(c.row, c.column), QString::fromUtf8(c.value));
        EXPECT_EQ(
            grid_->data(grid_->index(c.row, int(c.column)), ProgramGrid::ConcealedRole).toBool(),
            std::string(c.shown).empty());
    }
    // The phases are check boxes: the creep point has no current.
    const auto check = [&](int row, C column) {
        return grid_->data(grid_->index(row, int(column)), Qt::CheckStateRole).toInt();
    };
    EXPECT_EQ(check(9, C::PPhaseUA), int(Qt::Checked));
    EXPECT_EQ(check(9, C::PPhaseIA), int(Qt::Unchecked));
    EXPECT_EQ(check(1, C::PPhaseIC), int(Qt::Checked));
    // A phase cell has a check state but no text, or the view would write a value beside the box.
    EXPECT_EQ(text(1, C::PPhaseIC), QString());
}

// The currents are percentages of the 5 A nominal: 100, 120 and 250 % give 5, 6 and 12.5 A. A
// current equal to the type's maximum is still white, above it light red; red is for more than 10
// A within the maximum.
TEST_F(ProgramGridTest, CurrentCellColouredByTheMeterTypesMaximum) {
    // Declared outside the block because the program's number is needed for startMode after the
    // side connection has closed.
    qint64 program = 0;
    {
        data::test::SideConnection side(file_);
        side.exec("insert into TTip (PTip, PInom, PImax, PInstrument) values ('Пять', 5, 5, 1)");
        side.exec("insert into TTip (PTip, PInom, PImax, PInstrument) values "
                  "('Двадцать', 5, 20, 1)");
        program = side.addProgram(QStringLiteral("Токи"), {100, 120, 250});
    }
    openGrid();
    ASSERT_TRUE(startMode(1, QStringLiteral("Пять"), QString::number(program)));
    ASSERT_EQ(grid_->rowCount(), 3);
    const QVariant white = 0xFFFFFFu, lightRed = 0xFF7C7Cu, red = 0xFF0000u;
    EXPECT_EQ(rgb(0, C::PPersentI), white);
    EXPECT_EQ(rgb(1, C::PPersentI), lightRed); // 6 A on a 5 A maximum
    EXPECT_EQ(rgb(2, C::PPersentI), lightRed); // 12.5 A: the maximum wins over 10 A
    EXPECT_TRUE(rgb(1, C::PKM).isNull());      // other cells keep the grid's colours
    // Another type repaints the column.
    QSignalSpy repainted(grid_.get(), &QAbstractItemModel::dataChanged);
    // The spy is set up after the first colours were read, so what it counts comes from the change
    // of type.
    ASSERT_TRUE(stand_->SelectTip(QStringLiteral("Двадцать")));
    EXPECT_GT(repainted.count(), 0);
    EXPECT_EQ(rgb(1, C::PPersentI), white);
    EXPECT_EQ(rgb(2, C::PPersentI), red); // 12.5 A on a 20 A maximum
}

// Tries every column of one row, then writes: a refused column returns false, an accepted count
// must reach both the stored row and the session's copy.
TEST_F(ProgramGridTest, OnlyTheMeasurementCountIsEditable) {
    openGrid();
    ASSERT_TRUE(startMode(2, QStringLiteral("Альфа-1")));
    for (int c = 0; c < grid_->columnCount(); ++c)
        EXPECT_EQ(grid_->flags(grid_->index(1, c)).testFlag(Qt::ItemIsEditable),
                  C(c) == C::PCountMeasure)
            << c;
    EXPECT_FALSE(grid_->setData(grid_->index(1, int(C::PKM)), 0.8));
    ASSERT_TRUE(grid_->setData(grid_->index(1, int(C::PCountMeasure)), 7));
    // A connection of its own sees what was really written to the file, not what the grid or
    // session holds in memory.
    data::test::SideConnection side(file_);
    EXPECT_EQ(side.scalar("select PCountMeasure from TTestBuf where PIndex = ?",
                          {session().Points.Rows()[1].PIndex})
                  .toInt(),
              7);
    EXPECT_EQ(session().Points.Rows()[1].PCountMeasure, 7);
}

TEST_F(ProgramGridTest, SidePanelEnergyOfTheCurrentPoint) {
    openGrid();
    ASSERT_TRUE(startMode(2, QStringLiteral("Альфа-1")));
    // Row numbers start at 0 and there is no warm-up here, so row 9 is point 10, the one
    // storedEnergy selects.
    stand_->Rows().moveTo(9); // the counting device point, 0.01 kWh
    EXPECT_EQ(grid_->currentEnergyText(), "0.01");
    const auto storedEnergy = [&] {
        data::test::SideConnection side(file_);
        return side.scalar("select PEnergy from TTestBuf where PNumPoint1 = 10");
    };
    struct Case {
        const char* typed;
        bool accepted;
        const char* shown;
        QVariant stored;
    };
    // The order matters, since all rows edit the same point: "abc" expects the 0.25 left by the
    // row before it.
    const Case cases[] = {
        {"0.25", true, "0.25", 0.25},
        {"abc", false, "0.25", 0.25}, // not a number: refused, nothing stored
        {"", true, "0", QVariant()},  // empty: the value is cleared
        {" 2 ", true, "2", 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(grid_->DBEditEh2Exit(QString::fromUtf8(c.typed)), c.accepted);
        EXPECT_EQ(grid_->currentEnergyText(), QString::fromUtf8(c.shown));
        const QVariant stored = storedEnergy();
        EXPECT_EQ(stored.isNull(), c.stored.isNull());
        EXPECT_EQ(stored.toDouble(), c.stored.toDouble());
        // The run reads the point from the session's rows.
        EXPECT_EQ(session().Points.Current()->PEnergy, c.stored.toDouble());
    }
}

} // namespace
} // namespace provixm::execution::test
