#include "core/execution/runclocks.h"
#include "core/execution/transitiontable.h"

#include <gtest/gtest.h>
#include <ostream>

namespace provixm::execution {
namespace {

struct Case {
    int resultKind;
    int pointMode;
    double percentI;
    int row;
};

// Names the case in test listings by its values.
void PrintTo(const Case& c, std::ostream* os) {
    *os << "R=" << c.resultKind << " K=" << c.pointMode << " I%=" << c.percentI << " row " << c.row;
}

class TransitionRowTest : public ::testing::TestWithParam<Case> {};

TEST_P(TransitionRowTest, FirstMatchingRowApplies) {
    const Case& c = GetParam();
    EXPECT_EQ(TransitionRow(session::ResultKindFromNumber(c.resultKind),
                            data::PointKindFromNumber(c.pointMode), c.percentI),
              c.row)
        << "R=" << c.resultKind << " K=" << c.pointMode << " I%=" << c.percentI;
}

INSTANTIATE_TEST_SUITE_P(Rows, TransitionRowTest,
                         ::testing::Values(
                             // 1: error point to counting device, whatever its current.
                             Case{2, 3, 100, 1}, Case{2, 3, 0.5, 1},
                             // 2: error point to sensitivity or creep.
                             Case{2, 1, 0.4, 2}, Case{2, 2, 0, 2},
                             // 3: additional test to additional test.
                             Case{4, 2, 0, 3}, Case{5, 1, 0.4, 3}, Case{4, 1, 0.4, 3},
                             // 4: counting device finished to an additional test.
                             Case{9, 1, 0.4, 4}, Case{9, 2, 0, 4},
                             // 5, 6: additional test back to error measurement above 1 %.
                             Case{4, 0, 5, 5}, Case{5, 0, 100, 6},
                             // Exactly 1 % after an additional test falls through to the last row.
                             Case{4, 0, 1, 10}, Case{5, 0, 1, 10},
                             // 7: counting device finished to an error point.
                             Case{9, 0, 100, 7},
                             // 8: additional test to counting device.
                             Case{4, 3, 100, 8}, Case{5, 3, 100, 8},
                             // 9: counting device to counting device.
                             Case{9, 3, 100, 9},
                             // 10: error point to error point, and anything after no result kind.
                             Case{2, 0, 100, 10}, Case{0, 3, 100, 10}, Case{0, 1, 0.4, 10},
                             Case{8, 0, 100, 10}, Case{9, 5, 100, 10}));

TEST(TransitionTable, RowsNameTheirPrograms) {
    EXPECT_EQ(TransitionOfRow(1), Transition::NextCountingDevicePoint);
    EXPECT_EQ(TransitionOfRow(8), Transition::NextCountingDevicePoint);
    EXPECT_EQ(TransitionOfRow(2), Transition::ErrorToAdditionalTest);
    EXPECT_EQ(TransitionOfRow(3), Transition::StartAdditionalTest);
    EXPECT_EQ(TransitionOfRow(4), Transition::StartAdditionalTestAfterCounter);
    EXPECT_EQ(TransitionOfRow(5), Transition::ReturnToErrorMeasurement);
    EXPECT_EQ(TransitionOfRow(6), Transition::ReturnToErrorMeasurement);
    EXPECT_EQ(TransitionOfRow(7), Transition::ReturnToErrorMeasurementAfterCounter);
    EXPECT_EQ(TransitionOfRow(9), Transition::NextEnergyPoint);
    EXPECT_EQ(TransitionOfRow(10), Transition::NextMeterErrorPoint);
}

} // namespace
} // namespace provixm::execution
