// The overall verdict codes: the numbers the archive stores, their texts, and the rule that
// gives a whole test its verdict from its meters.
#include "core/results/totalcode.h"
#include "core/results/verdict.h"

#include <gtest/gtest.h>

namespace provixm::results {
namespace {

TEST(TotalCode, EachCodeKeepsItsStoredNumberAndText) {
    struct Case {
        TotalCode code;
        int stored;
        const char* text;
    };
    for (const Case& c : {Case{TotalCode::None, 0, ""}, Case{TotalCode::Fit, 1, "Годен"},
                          Case{TotalCode::Unfit, 2, "Не годен"},
                          Case{TotalCode::Conditional, 3, "Условно годен"}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(int(c.code), c.stored);
        EXPECT_EQ(Verdict::storedCode(c.stored), c.code);
        EXPECT_EQ(Verdict::codeText(c.code), QString::fromUtf8(c.text));
    }
    // A number the program never writes reads as no verdict.
    for (int stored : {-1, 4, 99})
        EXPECT_EQ(Verdict::storedCode(stored), TotalCode::None) << stored;
}

TEST(TotalCode, TestTotalFromItsMeters) {
    using C = TotalCode;
    struct Case {
        const char* name;
        QVector<C> places;
        C total;
    };
    const Case cases[] = {
        {"no meters", {}, C::None},
        {"all fit", {C::Fit, C::Fit, C::Fit}, C::Fit},
        {"one unfit outweighs the rest", {C::Fit, C::Unfit, C::Conditional}, C::Unfit},
        {"unfit beside a meter without verdict", {C::None, C::Unfit}, C::Unfit},
        {"fit and conditional", {C::Fit, C::Conditional}, C::Conditional},
        {"all conditional", {C::Conditional}, C::Conditional},
        {"a meter without verdict", {C::Fit, C::None}, C::None},
        {"conditional beside no verdict", {C::Conditional, C::None}, C::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Verdict::testTotal(c.places), c.total) << c.name;
}

} // namespace
} // namespace provixm::results
