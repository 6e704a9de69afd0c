/*
 * Checks the two pulse tests, sensitivity and creep, where a message reports a meter's state
 * instead of a number. The state is kept in the channel's CountResult, with 3 for a pulse, and the
 * verdicts are opposite: a pulse passes sensitivity and fails creep. Both tests end when every
 * meter in use has pulsed or when an end message for channel 3 arrives. Ending writes the verdicts
 * to the point table, zeroes the remaining time, updates the navigation and, in automatic mode,
 * advances.
 */
#include "resultstest.h"

#include "core/link/cp1251.h"

namespace provixm::results::testing {

using session::ResultKind;
namespace {

// Payloads with the Cyrillic markers of the sensitivity test, as the link decodes them.
QByteArray Wire(const char* utf8) {
    // The source text is UTF-8, where a Cyrillic letter takes two bytes; the handlers compare
    // markers in the one-byte encoding.
    return link::cp1251(utf8);
}

class PulseTest : public ResultsTest {
protected:
    void SetUpTest(int mode, int kind, std::array<bool, 3> places) {
        // The tested point is number 2 in the middle row, so its verdicts appear in table row 2
        // and its state in Record(2). Only sensitivity gets a current, 0.4 percent; creep runs
        // with none.
        SetUpProgram(mode, {Point(1), Point(2, kind, kind == 1 ? 0.4 : 0), Point(3)}, 1, places);
        session.RBMeasureCH.SetChecked(true);
        session.setResultKind(kind == 1 ? ResultKind::Sensitivity : ResultKind::Creep);
        session.setExtraTestFinished(false);
        // A time other than zero is needed here, so that clearing it at the end of the test can be
        // observed.
        session.setRemainingSeconds(120);
        session.LTimeDec.SetText("2:00");
        session.ANext.SetEnabled(true);
    }
    // For payloads with Cyrillic markers. The creep payloads are plain ASCII and go through Result
    // unchanged.
    void Send(const char* utf8) { dispatcher.HandleResultMessage(Wire(utf8)); }
};

// Place 3 is not in use, so pulses from channels 1 and 2 are enough and no end message is needed.
// The first pulse alone only updates the live cell.
TEST_F(PulseTest, SensitivityEndsWhenEveryMeterPulses) {
    SetUpTest(2, 1, {true, true, false});
    Send("ЧC1 ПP");
    EXPECT_EQ(session.GridTest.Text(0, 1), "Есть");
    EXPECT_FALSE(session.ExtraTestFinished());
    Send("ЧC2 ПP");
    EXPECT_TRUE(session.ExtraTestFinished());
    for (int c : {1, 2}) {
        EXPECT_EQ(session.GridTest.Text(c - 1, 1), "Есть");
        EXPECT_EQ(session.GridTest.Colour(c - 1, 1), session::kWhite);
        // The verdict goes into the first of the channel's three columns: 1 for channel 1 and 4
        // for channel 2.
        EXPECT_EQ(session.GridView.Text(3 * c - 2, 2), "Есть");
        EXPECT_EQ(session.GridView.Colour(3 * c - 2, 2), session::kWhite);
    }
    EXPECT_TRUE(Record(2).PointDone);
    EXPECT_EQ(session.RemainingSeconds(), 0);
    EXPECT_EQ(session.LTimeDec.Text(), "0:00");
    EXPECT_EQ(control.calls, (QStringList{"UpdateNavigation", "ANext"}));
}

TEST_F(PulseTest, SensitivityEndMessageJudgesTheSilentMeterFailed) {
    SetUpTest(1, 1, {true, true, true});
    Send("ЧC1 ПP");
    Send("ЧC2 Z");
    // The E ends the test. Channel 2 has reported a state but no pulse, so it fails.
    Send("ЧC3 [E");
    EXPECT_EQ(session.GridView.Text(1, 2), "Есть");
    EXPECT_EQ(session.GridView.Colour(1, 2), session::kWhite);
    EXPECT_EQ(session.GridView.Text(4, 2), "Нет");
    EXPECT_EQ(session.GridView.Colour(4, 2), session::kLightRed);
    EXPECT_EQ(session.GridTest.Text(1, 1), "Нет");
    // In mode 1 the operator is told of the end and the point is not advanced, although ANext is
    // enabled.
    EXPECT_EQ(ui.messages, QStringList{"Тест чувствительности закончен!"});
    EXPECT_EQ(control.calls, QStringList{"UpdateNavigation"});
}

TEST_F(PulseTest, CreepPulseTurnsTheLiveCellRedAtOnce) {
    SetUpTest(2, 2, {true, true, true});
    // The E inside ERR must not be taken for the end marker; the test is still running after this
    // message.
    Result("CC2 ERR");
    EXPECT_EQ(session.GridTest.Text(1, 1), "Есть");
    EXPECT_EQ(session.GridTest.Colour(1, 1), session::kLightRed);
    EXPECT_FALSE(session.ExtraTestFinished());
    // This one is the end message. Channel 2 keeps its failure, and the two channels that never
    // pulsed pass.
    Result("CC3 E");
    EXPECT_EQ(session.GridView.Text(4, 2), "Есть");
    EXPECT_EQ(session.GridView.Colour(4, 2), session::kLightRed);
    for (int c : {1, 3}) {
        EXPECT_EQ(session.GridView.Text(3 * c - 2, 2), "Нет");
        EXPECT_EQ(session.GridView.Colour(3 * c - 2, 2), session::kWhite);
    }
}

TEST_F(PulseTest, CreepEndsEarlyWhenEveryMeterCreeps) {
    SetUpTest(2, 2, {true, false, true});
    Result("CC1 ERR");
    Result("CC3 ERR");
    EXPECT_TRUE(session.ExtraTestFinished());
    EXPECT_EQ(session.GridView.Colour(1, 2), session::kLightRed);
    EXPECT_EQ(session.GridView.Colour(7, 2), session::kLightRed);
    // A place not in use gets no verdict at all, neither passed nor failed.
    EXPECT_EQ(session.GridView.Text(4, 2), "");
    EXPECT_EQ(control.calls, (QStringList{"UpdateNavigation", "ANext"}));
}

TEST_F(PulseTest, HighestChannelNamedWins) {
    SetUpTest(1, 1, {true, true, true});
    // The pulse is credited to channel 3 alone, although channel 1 is named first in the same
    // message.
    Send("ЧC1 ЧC3 ПP");
    EXPECT_EQ(Record(2).CountResult[0], 0);
    EXPECT_EQ(Record(2).CountResult[2], 3);
}

TEST_F(PulseTest, LaterMarkersOverrideEarlierOnes) {
    SetUpTest(1, 1, {true, true, true});
    // Z and the pulse marker appear together, and the pulse state 3 is stored. In the next message
    // the bracket wins over Z and gives state 2.
    Send("ЧC1 Z ПP");
    EXPECT_EQ(Record(2).CountResult[0], 3);
    Send("ЧC2 Z[");
    EXPECT_EQ(Record(2).CountResult[1], 2);
    EXPECT_EQ(session.GridTest.Text(1, 1), "= = =");
    // A message without a state marker clears the live cell and keeps the state.
    Send("ЧC2");
    EXPECT_EQ(session.GridTest.Text(1, 1), "");
    EXPECT_EQ(Record(2).CountResult[1], 2);
}

// The end marker counts even when channel 3 has no meter. The pulse in the same message is not
// stored, and channel 2, which stayed silent, is judged failed.
TEST_F(PulseTest, EndMessageForAnEmptyPlaceThreeStillEndsTheTest) {
    SetUpTest(2, 1, {true, true, false});
    Send("ЧC1 ПP");
    Send("ЧC3 ПPE");
    EXPECT_TRUE(session.ExtraTestFinished());
    EXPECT_EQ(Record(2).CountResult[2], 0);
    EXPECT_EQ(session.GridTest.Text(2, 1), "");
    EXPECT_EQ(session.GridView.Text(4, 2), "Нет");
    EXPECT_EQ(control.calls, (QStringList{"UpdateNavigation", "ANext"}));
}

TEST_F(PulseTest, OtherMessagesForAnEmptyPlaceAreIgnored) {
    SetUpTest(2, 1, {true, true, false});
    // The same channel without the end marker: neither the state nor the course of the test
    // changes.
    Send("ЧC3 ПP");
    EXPECT_EQ(Record(2).CountResult[2], 0);
    EXPECT_FALSE(session.ExtraTestFinished());
}

TEST_F(PulseTest, NothingAfterTheEndOrInManualMode) {
    SetUpTest(2, 1, {true, false, false});
    Send("ЧC1 ПP");
    ASSERT_TRUE(session.ExtraTestFinished());
    control.calls.clear();
    // The test is over, so Z must not overwrite the stored pulse state 3, nor may a second advance
    // follow.
    Send("ЧC1 Z");
    EXPECT_EQ(Record(2).CountResult[0], 3);
    EXPECT_TRUE(control.calls.isEmpty());

    SetUpManual();
    session.LayoutGridTestWithHeaders();
    session.setResultKind(ResultKind::Creep);
    // Clearing the flag leaves manual mode as the only reason for the creep message to be ignored.
    session.setExtraTestFinished(false);
    Result("CC1 ERR");
    EXPECT_EQ(session.GridTest.Text(0, 1), "");
}

} // namespace
} // namespace provixm::results::testing
