/*
 * Injects stand bytes into the link and checks what reaches the session, the message rules and the
 * signals. The bytes are framed, decoded unless the type is a raw one, and matched against the key
 * of the waiting command. Tests about releasing a command therefore call awaitKey first, since
 * there is nothing to release before the link is busy. Checks placed directly after inject rely on
 * the message being handled within that call, while waitIdle lets the sender finish its turn.
 */
#include "linkfixture.h"

#include "core/link/cp1251.h"

#include <QSignalSpy>

using provixm::session::ResultKind;
using provixm::session::WorkingMode;

using provixm::link::cp1251;
using provixm::link::StandLink;

namespace {

class LinkReader : public LinkFixture {};

} // namespace

TEST_F(LinkReader, YBytesAreDroppedBeforeDecoding) {
    QSignalSpy spy(&link, &StandLink::messageReceived);
    // "<Y>" is "C", a dropped "Y", "E": the stand meant "CE".
    port.inject(QByteArray("8<Y>\0", 5));
    ASSERT_EQ(spy.size(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 8);
    EXPECT_EQ(spy.at(0).at(1).toByteArray(), "CE");
}

// Both flags are preset, so a case shows a change as well as a flag left alone. "SCEI" contains
// "CEI" and must still switch the flag on, even with a separate "CEI" beside it. With "SIS SPS"
// the switching-off word wins, and a text without flag words such as "12.5" changes neither.
TEST_F(LinkReader, FlagWords) {
    const struct {
        bool sceiBefore, spsBefore;
        QByteArray text;
        bool scei, sps;
    } cases[] = {
        {false, false, "SCEI", true, false},  {true, false, "CEI", false, false},
        {true, true, "SCEI CEI", true, true}, {false, false, "SPS", false, true},
        {false, true, "SIS", false, false},   {false, true, "SIS SPS", false, false},
        {true, true, "12.5", true, true},
    };
    for (const auto& c : cases) {
        session.setSceiActive(c.sceiBefore);
        session.setSpsMode(c.spsBefore);
        port.inject(frame('5', displayCode(c.text)));
        EXPECT_EQ(session.SceiActive(), c.scei) << c.text.constData();
        EXPECT_EQ(session.SpsMode(), c.sps) << c.text.constData();
    }
}

TEST_F(LinkReader, TypeTwelveIsNotDecoded) {
    QSignalSpy mode(&link, &StandLink::standModeReceived);
    QSignalSpy any(&link, &StandLink::messageReceived);
    // ":" would decode to "A"; the mode byte goes to the mode indicator as sent.
    port.inject(QByteArray("<:>\0", 4));
    ASSERT_EQ(mode.size(), 1);
    EXPECT_EQ(mode.at(0).at(0).value<char>(), ':');
    EXPECT_EQ(any.at(0).at(1).toByteArray(), ":>");
}

// The key is compared with the bytes as sent. Decoded, ":>" would read "AE" and the command would
// stay waiting.
TEST_F(LinkReader, KeysOfHighTypesMatchTheRawPayload) {
    awaitKey(":>");
    port.inject(QByteArray("<7:>\0", 5));
    EXPECT_TRUE(waitIdle());
}

TEST_F(LinkReader, ErrorMessageReleasesNothing) {
    // "R" occurs in "ERR": an error still must not release the command.
    awaitKey("R");
    port.inject(indicator("ERR5 C1"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0), "ERR5 C1");
    EXPECT_TRUE(link.isBusy());
    EXPECT_FALSE(link.isIdle());
    EXPECT_TRUE(results.isEmpty());
}

// "CC" in the text turns what looks like an error into a result, which then takes the normal path:
// it is delivered because a test is running, and it releases the command waiting for "CC".
TEST_F(LinkReader, ErrWithCcIsAResult) {
    session.setTestRunning(true);
    awaitKey("CC");
    port.inject(indicator("ERR CC1"));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(results, QList<QByteArray>{"ERR CC1"});
    EXPECT_TRUE(waitIdle());
}

// Delivery needs type 8 together with a running test or working mode 3. Releasing is independent
// of that: the undelivered cases, the type 7 one included, still end idle.
TEST_F(LinkReader, ResultsGoOutOnlyWhileTestingOrInManualMode) {
    const struct {
        bool testRunning;
        int workingMode;
        int type;
        bool delivered;
    } cases[] = {
        {false, 2, 8, false}, {true, 2, 8, true}, {false, 3, 8, true},
        {false, 1, 8, false}, {true, 1, 8, true}, {true, 2, 7, false},
    };
    for (const auto& c : cases) {
        results.clear();
        session.setTestRunning(c.testRunning);
        session.setWorkingMode(provixm::session::WorkingModeFromNumber(c.workingMode));
        awaitKey("T");
        // A result that happens to contain the key releases the command as well.
        port.inject(frame(char('0' + c.type), displayCode("C1 -0.125 T")));
        EXPECT_EQ(results.size(), c.delivered ? 1 : 0) << c.testRunning << c.workingMode << c.type;
        if (c.delivered) {
            EXPECT_EQ(results.at(0), "C1 -0.125 T");
        }
        // The next awaitKey waits for busy, so the link must be idle first or that wait would pass
        // on the old command.
        EXPECT_TRUE(waitIdle());
    }
}

// Runs each mode key through the three working modes. The result kind is set in all of them, but
// the follow-up differs: mode 3 requests the go button and no navigation, while modes 1 and 2
// request navigation where the key calls for it. "CLB" does so in mode 1 only.
TEST_F(LinkReader, ModeKeysSetResultKind) {
    enum Nav { None, Always, AdjustOnly };
    const struct {
        QByteArray key;
        int kind;
        Nav nav;
        bool extraTest;
    } keys[] = {
        {"CP", 1, None, false},         {"CE", 2, Always, false}, {"SCEI", 3, Always, false},
        {cp1251("ЧC1"), 4, None, true}, {"CC1", 5, None, true},   {cp1251("ПHЧ"), 6, Always, false},
        {"CLB", 7, AdjustOnly, false},  {"EL", 8, None, false},
    };
    // Pins the single-byte encoding of the Cyrillic letters. The literal is split because "C1"
    // consists of hex digits and would otherwise be read as part of the escape.
    EXPECT_EQ(keys[3].key, QByteArray("\xD7"
                                      "C1"));
    EXPECT_EQ(keys[5].key, QByteArray("\xCF"
                                      "H"
                                      "\xD7"));
    // With this value an extra-test key must request a countdown of 120.
    session.StandState.TimeS = 2;
    for (const auto& k : keys) {
        for (int mode : {1, 2, 3}) {
            session.setWorkingMode(provixm::session::WorkingModeFromNumber(mode));
            session.setResultKind(ResultKind::None);
            // Starts as true so that the extra-test keys can be seen to clear it; the other keys
            // must leave it set.
            session.setExtraTestFinished(true);
            goEnables = navigations = 0;
            countdowns.clear();
            awaitKey(k.key);
            // The leading "1 " shows that the key may stand anywhere in the text, not just at its
            // start.
            port.inject(frame('8', displayCode("1 " + k.key)));
            const QByteArray what = k.key.toHex() + " mode " + QByteArray::number(mode);
            EXPECT_EQ(provixm::session::ToNumber(session.ResultKind()), k.kind) << what.constData();
            EXPECT_EQ(goEnables, mode == 3 ? 1 : 0) << what.constData();
            const bool nav = mode != 3 && (k.nav == Always || (k.nav == AdjustOnly && mode == 1));
            EXPECT_EQ(navigations, nav ? 1 : 0) << what.constData();
            EXPECT_EQ(countdowns, k.extraTest ? QList<int>{120} : QList<int>{}) << what.constData();
            EXPECT_EQ(session.ExtraTestFinished(), !k.extraTest) << what.constData();
            EXPECT_TRUE(waitIdle());
        }
    }
}

// The same "CE" reply starts a countdown for point mode 5 and none for point mode 0. The length is
// the session's warm-up time, here 600.
TEST_F(LinkReader, CeStartsTheWarmUpCountdownOnAWarmUpPoint) {
    session.setWorkingMode(WorkingMode::AutoVerification);
    session.setWarmUpSeconds(600);
    for (int pointMode : {0, 5}) {
        countdowns.clear();
        session.setCurrentPointMode(provixm::data::PointKindFromNumber(pointMode));
        awaitKey("CE");
        port.inject(indicator("CE"));
        EXPECT_EQ(countdowns, pointMode == 5 ? QList<int>{600} : QList<int>{});
    }
}

// "CEL" begins with "CE" but must not be treated as that mode key: the result kind set beforehand
// survives, and neither navigation nor the go button is requested.
TEST_F(LinkReader, OtherKeysOnlyRelease) {
    session.setResultKind(ResultKind::Sensitivity);
    awaitKey("CEL");
    port.inject(indicator("CEL"));
    EXPECT_EQ(session.ResultKind(), provixm::session::ResultKind::Sensitivity);
    EXPECT_EQ(navigations + goEnables, 0);
    EXPECT_TRUE(waitIdle());
}

// A running test does not bring the navigation back; the result kind is still set.
TEST_F(LinkReader, ClbInAutomaticModeLeavesNavigationAlone) {
    session.setWorkingMode(WorkingMode::AutoVerification);
    session.setTestRunning(true);
    awaitKey("CLB");
    port.inject(indicator("CLB"));
    EXPECT_EQ(session.ResultKind(), provixm::session::ResultKind::Calibrator);
    EXPECT_EQ(navigations, 0);
    EXPECT_EQ(goEnables, 0);
}

// The key inside the over-long message must not release the command, because a dropped message is
// not matched at all. The 0 byte that ends the garbled stretch also ends the skipping, so the next
// message is read normally.
TEST_F(LinkReader, OverLongPayloadIsDroppedAndTheReaderResynchronises) {
    QSignalSpy dropped(&link, &StandLink::messageDropped);
    awaitKey("T");
    // A garbled stretch that names the key but never ends in time, then a good reply.
    QByteArray garbled = "8" + displayCode("T") + QByteArray(2000, '1');
    garbled += QByteArray(1, '\0');
    port.inject(garbled);
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_TRUE(link.isBusy());
    port.inject(indicator("T"));
    EXPECT_TRUE(waitIdle());
    // A dropped message leaves no "rx:" event, so the single one belongs to the good reply.
    EXPECT_EQ(events.filter("rx:").size(), 1);
}

// The pending flag goes at once, the display later. wait() counts only signals that arrive while
// it runs, so a clearing within inject would fail here. The five nominal seconds last about 50 ms;
// the 2000 is real time.
TEST_F(LinkReader, ErrorPendingClearsTheDisplayFiveSecondsAfterTheNextMessage) {
    QSignalSpy cleared(&link, &StandLink::errorDisplayCleared);
    link.setErrorPending();
    port.inject(indicator("ERR7 C1"));
    EXPECT_FALSE(link.isErrorPending());
    EXPECT_TRUE(cleared.wait(2000));
}

// Message handling must be re-entrant: the second inject runs inside the handler of the first
// message and has to be read to its end there. The state is captured inside the handler, since a
// check after the outer inject would also accept a reply that was held back until the box closed.
TEST_F(LinkReader, ReadingGoesOnWhileAHandlerHoldsAModalBox) {
    awaitKey("T");
    bool releasedInsideTheBox = false;
    QObject::connect(&link, &StandLink::standErrorReceived, [&] {
        // The box's event loop delivers the next stand message before the box is closed.
        port.inject(indicator("T"));
        releasedInsideTheBox = link.isIdle();
    });
    port.inject(indicator("ERR1"));
    EXPECT_TRUE(releasedInsideTheBox);
}
