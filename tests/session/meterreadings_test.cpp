// The readings dialog's "Далее": the rule that takes the three editors' texts, and what the
// dialog is shown with.
#include "resultstest.h"

#include "core/session/meterreadings.h"

namespace provixm::results::testing {
namespace {

using session::AcceptMeterReadings;
using Texts = std::array<QString, 3>;
using Readings = std::array<double, 3>;

struct ReadingsCase {
    Texts texts;
    std::optional<Readings> readings;
};

// Names the case in test listings.
void PrintTo(const ReadingsCase& c, std::ostream* os) {
    for (const QString& t : c.texts)
        *os << '"' << t.toStdString() << "\" ";
}

class ReadingsRule : public ::testing::TestWithParam<ReadingsCase> {};

TEST_P(ReadingsRule, ThreeNumbersOrNone) {
    EXPECT_EQ(AcceptMeterReadings(GetParam().texts), GetParam().readings);
}

INSTANTIATE_TEST_SUITE_P(
    Editors, ReadingsRule,
    ::testing::Values(ReadingsCase{{"0.00", "0.00", "0.00"}, Readings{0, 0, 0}},
                      ReadingsCase{{"1234.5", " 7 ", "999999.99"}, Readings{1234.5, 7, 999999.99}},
                      // An editor visited and left empty, or holding no number, blocks "Далее".
                      ReadingsCase{{"1", "", "3"}, std::nullopt},
                      ReadingsCase{{"1", "2", " "}, std::nullopt},
                      ReadingsCase{{"1,5", "2", "3"}, std::nullopt},
                      ReadingsCase{{"x", "2", "3"}, std::nullopt},
                      ReadingsCase{{"1", "2", "nan"}, std::nullopt},
                      // The editors take 0 to 999999.99.
                      ReadingsCase{{"-0.01", "2", "3"}, std::nullopt},
                      ReadingsCase{{"1", "1000000", "3"}, std::nullopt}));

TEST(ReadingsDialog, TariffLineAndEditorText) {
    EXPECT_EQ(session::TariffCaption("Т2"), "Тариф:   Т2");
    EXPECT_EQ(session::TariffCaption(""), "Тариф:   ");
    EXPECT_EQ(session::ReadingText(1000.126), "1000.13");
    EXPECT_EQ(session::ReadingText(0), "0.00");
    // What the editors show is taken back unchanged.
    const Readings r{0.5, 12.25, 999999.99};
    EXPECT_EQ(AcceptMeterReadings({session::ReadingText(r[0]), session::ReadingText(r[1]),
                                   session::ReadingText(r[2])}),
              r);
}

// Without typing, "Далее" keeps what the editors show: the previous readings.
TEST_F(ResultsTest, ReadingsDialogShowsTheTariffAndThePreviousReadings) {
    data::TestPoint counting = Point(1);
    counting.PMode = data::PointKind::CountingDevice;
    counting.PTarif = "Т1";
    SetUpProgram(1, {counting}, 0, {true, true, true});
    session.setMeterReadings({10, 20, 30});
    session.AskMeterReadings(false);
    ASSERT_EQ(ui.readingRequests.size(), 1u);
    const session::ReadingsRequest& shown = ui.readingRequests[0];
    EXPECT_EQ(shown.Moment, "после окончания теста");
    EXPECT_EQ(shown.Tariff, "Тариф:   Т1");
    EXPECT_EQ(shown.Previous, (Readings{10, 20, 30}));
    EXPECT_EQ(session.MeterReadings(), (Readings{10, 20, 30}));
}

// The dialog offers nothing but the readings after the last test as those before the next one;
// the request after a test carries the readings before it and the places that must have counted.
TEST_F(ResultsTest, ReadingsDialogOffersOnlyTheLastReadingsAfterATest) {
    data::TestPoint counting = Point(1);
    counting.PMode = data::PointKind::CountingDevice;
    SetUpProgram(1, {counting}, 0, {true, false, true});
    session.setMeterReadings({10, 20, 30});
    ui.before = Readings{11, 21, 31};
    ui.after = Readings{12, 21, 32};
    session.AskMeterReadings(true);
    session.AskMeterReadings(false);
    session.AskMeterReadings(true);
    ASSERT_EQ(ui.readingRequests.size(), 3u);
    const session::ReadingsRequest& first = ui.readingRequests[0];
    EXPECT_FALSE(first.Shown);
    EXPECT_FALSE(first.Before);
    const session::ReadingsRequest& after = ui.readingRequests[1];
    EXPECT_FALSE(after.Shown);
    EXPECT_EQ(after.Before, (Readings{11, 21, 31}));
    EXPECT_EQ(after.Places, (std::array<bool, 3>{true, false, true}));
    const session::ReadingsRequest& next = ui.readingRequests[2];
    EXPECT_EQ(next.Shown, (Readings{12, 21, 32}));
    EXPECT_FALSE(next.Before);
}

struct EnergyCase {
    Readings after;
    std::optional<int> place;
};

void PrintTo(const EnergyCase& c, std::ostream* os) {
    *os << c.after[0] << ' ' << c.after[1] << ' ' << c.after[2];
}

class NoEnergyRule : public ::testing::TestWithParam<EnergyCase> {};

// Before the test 100, 200, 300 on places 1 and 3.
TEST_P(NoEnergyRule, FirstPlaceInUseThatCountedNothing) {
    session::ReadingsRequest request;
    request.Before = Readings{100, 200, 300};
    request.Places = {true, false, true};
    EXPECT_EQ(session::PlaceWithoutEnergy(request, GetParam().after), GetParam().place);
    // The request before a test has nothing to compare with.
    request.Before.reset();
    EXPECT_EQ(session::PlaceWithoutEnergy(request, GetParam().after), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Places, NoEnergyRule,
                         ::testing::Values(EnergyCase{{100.01, 200, 300.01}, std::nullopt},
                                           EnergyCase{{100, 200, 300}, 1},
                                           EnergyCase{{100.5, 200, 300}, 3},
                                           EnergyCase{{100.5, 0, 299.99}, 3},
                                           EnergyCase{{99, 250, 301}, 1}));

TEST(ReadingsDialog, NoEnergyMessageNamesThePlace) {
    EXPECT_TRUE(session::NoEnergyText(2).startsWith("Место 2: "));
    EXPECT_NE(session::NoEnergyText(2), session::NoEnergyText(3));
}

} // namespace
} // namespace provixm::results::testing
