// The drawing rules of the colour cell grid that do not need a screen: which look a fixed cell
// takes, the equal columns of the live grid and the centring of a text.
#include "core/session/cellgrid.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace provixm::session {
namespace {

using L = CellLook;

TEST(CellGridLook, FixedCountsAreCrossedAsTheGridDrawsThem) {
    const struct {
        const char* layout;
        int fixedCols;
        int fixedRows;
        int col;
        int row;
        CellLook look;
    } cases[] = {
        // The point table: one fixed row and one fixed column.
        {"point table", 1, 1, 0, 0, L::TopLeftCorner},
        {"point table", 1, 1, 1, 0, L::FixedColParam},
        {"point table", 1, 1, 9, 0, L::FixedColParam},
        {"point table", 1, 1, 0, 1, L::FixedRowParam},
        {"point table", 1, 1, 0, 7, L::FixedRowParam},
        {"point table", 1, 1, 1, 1, L::Ordinary},
        // The live grid with headers: one fixed row, no fixed column.
        {"live grid", 0, 1, 0, 0, L::FixedRowParam},
        {"live grid", 0, 1, 1, 0, L::FixedColParam},
        {"live grid", 0, 1, 2, 0, L::FixedColParam},
        {"live grid", 0, 1, 0, 1, L::Ordinary},
        // The large live grid has no fixed cell.
        {"large", 0, 0, 0, 0, L::Ordinary},
    };
    for (const auto& k : cases) {
        CellGrid grid(QStringLiteral("G"));
        grid.SetLayout(10, 8, k.fixedCols, k.fixedRows);
        EXPECT_EQ(grid.LookOf(k.col, k.row), k.look)
            << k.layout << " (" << k.col << ", " << k.row << ")";
    }
}

TEST(CellGridLook, EqualColumnsAndCentringRoundHalvesToEven) {
    EXPECT_EQ(CellGrid::EqualColumnWidth(305), 100);
    EXPECT_EQ(CellGrid::EqualColumnWidth(306), 100); // 100.33
    EXPECT_EQ(CellGrid::EqualColumnWidth(807), 267); // 267.33
    EXPECT_EQ(CellGrid::EqualColumnWidth(309), 101); // 101.33
    EXPECT_EQ(CellGrid::EqualColumnWidth(5), 0);

    // (10 + 21) / 2 = 15.5 rounds to 16; 7 / 2 = 3.5 rounds to 4; 5 / 2 = 2.5 rounds to 2.
    EXPECT_EQ(CellGrid::CentredStart(10, 21, 7), 12);
    EXPECT_EQ(CellGrid::CentredStart(10, 21, 5), 14);
    // (10 + 23) / 2 = 16.5 rounds to 16.
    EXPECT_EQ(CellGrid::CentredStart(10, 23, 4), 14);
    EXPECT_EQ(CellGrid::CentredStart(0, 100, 40), 30);
    // A text wider than its cell starts before the cell.
    EXPECT_EQ(CellGrid::CentredStart(0, 10, 30), -10);
}

TEST(CellGridLook, TheSameTextOrColourAgainAnnouncesNothing) {
    CellGrid grid(QStringLiteral("G"));
    grid.SetLayout(3, 2, 0, 1);
    QSignalSpy changed(&grid, &CellGrid::cellChanged);
    grid.SetText(1, 1, QStringLiteral("0.12"));
    grid.SetText(1, 1, QStringLiteral("0.12"));
    grid.SetColour(1, 1, kLightRed);
    grid.SetColour(1, 1, kLightRed);
    grid.SetCell(1, 1, QStringLiteral("0.12"), kLightRed);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0], (QVariantList{1, 1}));
}

} // namespace
} // namespace provixm::session
