/*
 * Checks how stand error codes are parsed, shown and acted on while an automatic test runs. An
 * error with a readable code is flagged to the link, shown in the status line and announced by a
 * signal; only then does its reaction follow. Depending on the code, the reaction stops the test,
 * asks the operator, resets the stand, pauses the test window or marks a meter as failed. Once
 * every meter in use has failed, the run advances. The fake stop action disables AStop, so the
 * order of errors within a test matters.
 */
#include "resultstest.h"

#include <QSignalSpy>

namespace provixm::results::testing {

using session::ResultKind;
using session::WorkingMode;
namespace {

class StandError : public ResultsTest {
protected:
    void SetUp() override {
        // Places 1 and 3 are in use and place 2 is empty, so two failed meters are enough for an
        // advance and channel 2 serves as the place to be ignored.
        SetUpProgram(2, {Point(1), Point(2), Point(3)}, 0, {true, false, true});
        session.RBMeasureCH.SetChecked(true);
        session.setResultKind(ResultKind::MeterError);
        session.ANext.SetEnabled(true);
    }
};

struct StopCase {
    const char* payload;
    const char* message;
};

// Names the case in test listings.
void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.payload;
}

// Joins the running automatic test of StandError with a table of codes, so that each case starts
// from a fresh, running test.
class StopReaction : public StandError, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopReaction, StopsTheTestAndTellsWhy) {
    Error(GetParam().payload);
    // Exactly one stop and one message are expected; a second entry in either list would fail the
    // case.
    EXPECT_EQ(control.calls, QStringList{"AStop"});
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(GetParam().message)});
}

// None of these payloads names a channel, so the stop does not depend on a failed meter. Codes 1,
// 2 and 9 share one message.
INSTANTIATE_TEST_SUITE_P(
    Codes, StopReaction,
    ::testing::Values(
        StopCase{"ERR1", "Проверьте уровни сигналов тока и напряжения на выходе источника."},
        StopCase{"ERR2", "Проверьте уровни сигналов тока и напряжения на выходе источника."},
        StopCase{"ERR9", "Проверьте уровни сигналов тока и напряжения на выходе источника."},
        StopCase{"ERR5", "Неверный ввод постоянной счетчика. Измените значение постоянной и "
                         "запустите тест повторно."},
        StopCase{"ERR12", "Превышение предельного напряжения, заданного переключателем "
                          "\"Uпред,В\"."},
        StopCase{"ERR13", "Включите правильную комбинацию фаз и запустите тест повторно."},
        StopCase{"ERR17", "При выборе схемы включения включен режим \"3Ф3ПНТ\" и \"АКТ\" "
                          "недопустимая комбинация."},
        StopCase{"ERR18", "В режиме \"РЕАКТ\", \"3Ф3ПНТ\" значение фазного напряжения не "
                          "должно превышать 70В."}));

TEST_F(StandError, TwoDigitCodeIsNotTakenForItsFirstDigit) {
    // Place 2 has to be in use here, otherwise the error would not be marked in its live cell.
    session.Stend.ChannelInUse = {true, true, true};
    // Code 12 begins with the digit of code 1, and the digit of the channel marker follows it. All
    // digits up to the C belong to the code.
    Error("ERR12C2");
    EXPECT_EQ(session.GridTest.Text(1, 1), "Err12");
    EXPECT_TRUE(session.ChannelError[1]);
    EXPECT_EQ(session.PError.Text(), "  Err12 - Превышение предельного напряжения");
    EXPECT_EQ(ui.messages, QStringList{"Превышение предельного напряжения, заданного "
                                       "переключателем \"Uпред,В\"."});
    EXPECT_EQ(link.errorPending, 1);
}

TEST_F(StandError, StoppedTestGetsOnlyTheMessageWhereTheTableSaysSo) {
    // Disabling AStop stands for a test that is no longer running, so no further stop may be
    // requested.
    session.AStop.SetEnabled(false);
    Error("ERR1");
    Error("ERR12");
    Error("ERR17");
    EXPECT_TRUE(control.calls.isEmpty());
    // Three errors give only two messages, so one of these codes stays silent when the test is
    // already stopped.
    EXPECT_EQ(ui.messages,
              (QStringList{"Проверьте уровни сигналов тока и напряжения на выходе источника.",
                           "Нажмите кнопку \"Сброс\" на задней панели прибора."}));
}

TEST_F(StandError, CodeThreeEmptiesTheStatusLine) {
    Error("ERR4");
    EXPECT_EQ(session.PError.Text(), "  Err4 - Период частоты счетчика превышает 30 минут");
    Error("ERR3");
    EXPECT_EQ(session.PError.Text(), "");
    // Code 3 is flagged to the link like any other, although it only clears the text that code 4
    // left.
    EXPECT_EQ(link.errorPending, 2);
    EXPECT_TRUE(control.calls.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(StandError, TimerClearsTheStatusLine) {
    Error("ERR16");
    // Called directly in place of the timer, so the test does not have to wait.
    dispatcher.ClearErrorDisplay();
    EXPECT_EQ(session.PError.Text(), "");
}

TEST_F(StandError, WithoutCodeNothingHappens) {
    // A channel is named but no digits follow ERR, so the message is dropped before the link is
    // flagged or the meter is marked.
    Error("ERRC1");
    EXPECT_EQ(link.errorPending, 0);
    EXPECT_FALSE(session.ChannelError[0]);
    EXPECT_EQ(session.GridTest.Text(0, 1), "");
}

TEST_F(StandError, LowestChannelNamedAndOnlyPlacesInUseAreMarked) {
    Error("ERR14C2");
    EXPECT_EQ(session.GridTest.Text(1, 1), "");
    EXPECT_FALSE(session.ChannelError[1]);
    // The lowest channel wins here, whereas result messages go to the highest one named. Only
    // channel 1 is marked, although place 3 is in use too.
    Error("ERR14C3C1");
    EXPECT_EQ(session.GridTest.Text(0, 1), "Err14");
    EXPECT_TRUE(session.ChannelError[0]);
    EXPECT_FALSE(session.ChannelError[2]);
}

TEST_F(StandError, NextPointOnlyWhenEveryMeterInUseFailed) {
    Error("ERR8C1");
    EXPECT_TRUE(control.calls.isEmpty());
    // The codes may differ: channel 1 failed with 8 and channel 3 with 7, and together they leave
    // no meter to measure.
    Error("ERR7C3");
    EXPECT_EQ(control.calls, QStringList{"ANext"});
    EXPECT_EQ(session.Points.CurrentIndex(), 1);
}

TEST_F(StandError, EveryErrorIsAnnouncedBeforeItsReactionMovesOn) {
    QSignalSpy spy(&dispatcher.StandError(), &StandErrorHandler::standError);
    QList<int> pointAtSignal;
    // The lambda runs inside the emit, so it sees the point index as it was when the error was
    // announced.
    QObject::connect(&dispatcher.StandError(), &StandErrorHandler::standError,
                     [&] { pointAtSignal << session.Points.CurrentIndex(); });
    Error("ERR8C1");
    Error("ERR7C3"); // every meter failed: the next point follows
    Error("ERR6");
    // Without a code no signal is emitted, which leaves three announcements for four messages.
    Error("no code");
    ASSERT_EQ(spy.size(), 3);
    // Each pair is the code and the channel, with 0 when no channel is named.
    const QList<QList<int>> expected{{8, 1}, {7, 3}, {6, 0}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ((QList<int>{spy[i][0].toInt(), spy[i][1].toInt()}), expected[i]);
    // The second entry is still 0, so the signal for the last failing meter comes before the move
    // to the next point; code 6 is then announced at index 1.
    EXPECT_EQ(pointAtSignal, (QList<int>{0, 0, 1}));
}

TEST_F(StandError, LastPointInErrorFinishesTheTest) {
    session.ANext.SetEnabled(false);
    Error("ERR8C1");
    Error("ERR8C3");
    // The same condition as for the next point, but with ANext disabled the test is finished
    // instead.
    EXPECT_EQ(control.calls, QStringList{"FinishTest"});
}

TEST_F(StandError, NoAdvanceOutsideAutomaticOrWithoutChannel) {
    // In adjustment the meters are still marked as failed, but the operator stays at the point.
    session.setWorkingMode(WorkingMode::Adjustment);
    Error("ERR7C1");
    Error("ERR7C3");
    EXPECT_TRUE(session.ChannelError[0]);
    EXPECT_TRUE(session.ChannelError[2]);
    EXPECT_TRUE(control.calls.isEmpty());

    session.setWorkingMode(WorkingMode::AutoVerification);
    // Both meters are already marked as failed by now. An error that names no channel still does
    // not trigger the advance.
    Error("ERR7");
    EXPECT_TRUE(control.calls.isEmpty());
}

TEST_F(StandError, MissingReferenceSignalResetsOnlyWhileMeasuringMeterErrors) {
    Error("ERR6");
    EXPECT_EQ(link.resets, 1);
    // Only the regime button changes, so the reset count staying at 1 shows that the reset depends
    // on it. The status line is written in both regimes.
    session.RBMeasureCH.SetChecked(false);
    session.RBMeasureP.SetChecked(true);
    Error("ERR6");
    EXPECT_EQ(link.resets, 1);
    EXPECT_EQ(session.PError.Text(), "  Err6 - Нет сигнала от образцового счетчика");
}

TEST_F(StandError, RegulationLimitQuestionAnswersAtOnce) {
    ui.yes = true;
    Error("ERR15");
    ui.yes = false;
    Error("ERR15");
    // An error box with Yes and No.
    ASSERT_EQ(ui.asked.size(), 2u);
    for (const auto& q : ui.asked) {
        EXPECT_EQ(q.caption, "Выход за допустимые пределы регулирования");
        EXPECT_EQ(q.text, "Изменить предел регулирования?");
        EXPECT_EQ(q.icon, session::MessageIcon::Error);
    }
    // Yes sends "0" and no sends "=". Both go out through Transmit rather than the queue, and the
    // test keeps running.
    EXPECT_EQ(link.transmitted, (QList<QByteArray>{"0", "="}));
    EXPECT_TRUE(control.calls.isEmpty());
}

TEST_F(StandError, OverloadDisablesTheTestWindowForAWhile) {
    // Shortens the pause so that its end arrives well within the two seconds waited for below.
    session.Time.factor = 0.001;
    Error("ERR10");
    EXPECT_FALSE(session.TFTest.Enabled());
    EXPECT_TRUE(dispatcher.StandError().Pausing());
    // Created after the pause has begun, so it only sees the window being enabled again. The timer
    // needs the event loop, which first runs inside wait, so the signal cannot be missed.
    QSignalSpy enabled(&session.TFTest, &session::ControlState::enabledChanged);
    ASSERT_TRUE(enabled.wait(2000));
    EXPECT_TRUE(session.TFTest.Enabled());
    EXPECT_TRUE(control.calls.isEmpty());
    EXPECT_TRUE(ui.messages.isEmpty());
}

} // namespace
} // namespace provixm::results::testing
