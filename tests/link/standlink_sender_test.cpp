/*
 * Drives the link's sending side: commands are queued with a key that says what to wait for, and
 * the tests compare the logged events and the bytes written to the port. A pseudo-key stands for a
 * timed pause, another key keeps the link busy until a stand message contains it. Incoming bytes
 * are held back while a command is going out or a pause runs, which fixes the order of "tx:" and
 * "rx:" events. Numbers in "wait:" events are nominal, those given to runFor are real
 * milliseconds.
 */
#include "linkfixture.h"

#include "core/link/conversions.h"

#include <QSignalSpy>

using provixm::link::StandLink;
using provixm::link::TTrans;

namespace {

class LinkSender : public LinkFixture {};

} // namespace

// The wait need not equal the number in the key: "pause3000" waits 1700 and "null1000" waits 5000.
// The "null" keys drop the command unsent, "@" takes the command itself as the time, and "go"
// waits before sending where the "pause" keys wait after it.
TEST_F(LinkSender, PseudoKeys) {
    const struct {
        TTrans entry;
        QStringList events;
        QByteArray written;
    } cases[] = {
        {{"A", "pause"}, {"tx:A", "wait:300"}, "A"},
        {{"A", "pause3000"}, {"tx:A", "wait:1700"}, "A"},
        {{"A", "pause5000"}, {"tx:A", "wait:5000"}, "A"},
        {{"A", "null1000"}, {"wait:5000"}, ""},
        {{"A", "null2000"}, {"wait:2000"}, ""},
        {{"5000", "@"}, {"wait:5000"}, ""},
        {{"250", "@"}, {"wait:250"}, ""},
        {{"A", "go"}, {"wait:30", "tx:A"}, "A"},
    };
    for (const auto& c : cases) {
        events.clear();
        port.written.clear();
        link.Enqueue(c.entry);
        EXPECT_TRUE(waitIdle()) << c.entry.key.constData();
        // A pseudo-key expects no reply, so the link must be free again without any stand message.
        EXPECT_FALSE(link.isBusy());
        EXPECT_EQ(events, c.events) << c.entry.key.constData();
        EXPECT_EQ(port.written, c.written) << c.entry.key.constData();
    }
}

// "A" is followed by its 300 pause and "B" is preceded by its 30. "C" has an ordinary key, so it
// goes out without a wait and stays the current command until "T" arrives.
TEST_F(LinkSender, PauseGoAndKeyInOrder) {
    link.Enqueue({"A", "pause"});
    link.Enqueue({"B", "go"});
    link.Enqueue({"C", "T"});
    ASSERT_TRUE(waitFor([this] { return port.written == "ABC"; }));
    EXPECT_EQ(events, (QStringList{"tx:A", "wait:300", "wait:30", "tx:B", "tx:C"}));
    EXPECT_TRUE(link.isBusy());
    EXPECT_EQ(link.queue().CurrentCommand(), "C");
    port.inject(indicator("T"));
    EXPECT_TRUE(waitIdle());
    EXPECT_FALSE(link.isBusy());
}

TEST_F(LinkSender, ModeSendsNothingAndWaitsForItsKey) {
    link.Enqueue({"mode", "CP"});
    link.Enqueue({"1", "U"});
    ASSERT_TRUE(waitFor([this] { return link.isBusy(); }));
    // 50 real milliseconds are 5000 nominal ones, ample time for a wrongly sent "mode" or "1" to
    // show up.
    runFor(50);
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_EQ(link.queue().CurrentCommand(), "mode");
    // A report of another mode must leave the wait in place; "1" may go out only after "CP".
    port.inject(indicator("CE"));
    EXPECT_EQ(link.queue().CurrentCommand(), "mode");
    port.inject(indicator("CP"));
    EXPECT_EQ(session.ResultKind(), provixm::session::ResultKind::Power);
    EXPECT_TRUE(waitFor([this] { return port.written == "1"; }));
}

TEST_F(LinkSender, RepliesWaitUntilTheCommandIsOut) {
    // The stand answers while the first byte is still being paced: the reply must not be read
    // before the whole command is out, nor release the next command early.
    port.onByteWritten = [this](char c) {
        // Bytes are logged in the same list as the link's events, so the expected order proves
        // that "rx:8" falls after the last byte of "ABC" and before "D" is started.
        events << "byte:" + QString(QChar(c));
        if (c == 'A')
            port.inject(indicator("T"));
    };
    link.Enqueue({"ABC", "T"});
    link.Enqueue({"D", "U"});
    ASSERT_TRUE(waitFor([this] { return port.written == "ABCD"; }));
    EXPECT_EQ(events,
              (QStringList{"tx:ABC", "byte:A", "byte:B", "byte:C", "rx:8", "tx:D", "byte:D"}));
}

TEST_F(LinkSender, RepliesDuringAPauseWaitForIt) {
    link.Enqueue({"A", "pause5000"});
    link.Enqueue({"B", "T"});
    ASSERT_TRUE(waitFor([this] { return events.contains("wait:5000"); }));
    port.inject(indicator("T"));
    // Checked without running the event loop again, so the pause is still on and the reply must be
    // held.
    EXPECT_FALSE(events.contains("rx:8"));
    ASSERT_TRUE(waitFor([this] { return events.contains("rx:8"); }));
    // Sender first, then the held bytes: the reply releases "B", which was sent before it.
    EXPECT_EQ(events, (QStringList{"tx:A", "wait:5000", "tx:B", "rx:8"}));
    EXPECT_TRUE(waitIdle());
}

// Three "=" mean the first request and two repeats, about 100 ms apart at this scale. The reply
// ends the repeating.
TEST_F(LinkSender, EqualsTIsRequestedAgainEveryTenSeconds) {
    link.Enqueue({"=", "T"});
    EXPECT_TRUE(waitFor([this] { return port.written == "==="; }));
    port.inject(indicator("T"));
    EXPECT_TRUE(waitIdle());
}

TEST_F(LinkSender, EqualsTIsNotRepeatedOnACountingDeviceRow) {
    // This row mode switches off the repeating of "=" with key "T", so the link just keeps
    // waiting. The exception is tied to that command: "C" with key "0" is still repeated on the
    // same row, giving "=CC".
    session.setCurrentRowMode(provixm::data::PointKind::CountingDevice);
    link.Enqueue({"=", "T"});
    link.Enqueue({"C", "0"});
    ASSERT_TRUE(waitFor([this] { return port.written == "="; }));
    runFor(400); // four re-request periods
    EXPECT_EQ(port.written, "=");
    EXPECT_TRUE(link.isBusy());
    // "C" with key "0" is repeated on every row.
    port.inject(indicator("T"));
    EXPECT_TRUE(waitFor([this] { return port.written == "=CC"; }));
}

TEST_F(LinkSender, OtherCommandsAreSentOnceAndWatched) {
    // A command that is never asked again, and a wait for a mode report with nothing sent.
    const TTrans cases[] = {{"U", "U"}, {"mode", "CE"}};
    for (const TTrans& t : cases) {
        // Log and bytes are cleared because the link and its operator serve both cases.
        ui.log.clear();
        port.written.clear();
        link.Enqueue(t);
        ASSERT_TRUE(waitFor([this] { return link.isBusy(); })) << t.key.constData();
        runFor(400); // eight watchdog periods
        EXPECT_EQ(port.written, t.command == "mode" ? QByteArray() : t.command) << t.key.constData();
        // One entry after several watchdog periods: the report is not repeated during the same
        // silence, even though nothing is sent again.
        EXPECT_EQ(ui.log, QStringList{QString::fromUtf8("Источник не отвечает !")})
            << t.key.constData();
        port.inject(indicator(t.key));
        EXPECT_TRUE(waitIdle()) << t.key.constData();
    }
}

// Repeated requests do not count as a sign of life; only a stand message re-arms the report. Ten
// writes are nine repeats, about 90 nominal seconds, and must still give one entry. Six more
// writes after the message add about 60 seconds, enough for the second.
TEST_F(LinkSender, SilentStandIsReportedOnce) {
    link.Enqueue({"=", "T"});
    // Well past the fourth silent period (about 35 s at full scale), the box came once.
    ASSERT_TRUE(waitFor([this] { return port.written.size() >= 10; }));
    EXPECT_EQ(ui.log, QStringList{QString::fromUtf8("Источник не отвечает !")});
    // A stand message ends the silent stretch; a new one is reported again.
    port.inject(indicator("1"));
    ASSERT_TRUE(waitFor([this] { return port.written.size() >= 16; }));
    EXPECT_EQ(ui.log.size(), 2);
}

// "-" is sent as ";" and "." as ":", while "*" is left out, so "2*0" becomes "20" and "*" alone
// writes nothing. Bytes from 0x80 up go out unchanged.
TEST_F(LinkSender, TransmitEncodesAndKeepsPhaseBytesRaw) {
    const struct {
        QByteArray command, line;
    } cases[] = {
        {"-1.25=", ";1:25="},
        {"*", ""},
        {"2*0", "20"},
        {QByteArray("\x98\x80\xBF", 3), QByteArray("\x98\x80\xBF", 3)},
    };
    for (const auto& c : cases) {
        port.written.clear();
        link.Transmit(c.command);
        EXPECT_TRUE(waitIdle());
        EXPECT_EQ(port.written, c.line) << c.command.toHex().constData();
    }
}

// The second call comes before the event loop has run again, so it must queue behind the first
// instead of mixing its paced bytes into it.
TEST_F(LinkSender, TransmitsNeverInterleave) {
    link.Transmit("ABC");
    link.Transmit("DE");
    EXPECT_TRUE(waitIdle());
    EXPECT_EQ(port.written, "ABCDE");
}

// A pause holds back the queue, not a direct Transmit: "Z" overtakes "B", which still waits for
// the pause to end.
TEST_F(LinkSender, TransmitDuringAPauseGoesOutAtOnce) {
    link.Enqueue({"A", "pause5000"});
    link.Enqueue({"B", "U"});
    ASSERT_TRUE(waitFor([this] { return events.contains("wait:5000"); }));
    link.Transmit("Z");
    ASSERT_TRUE(waitFor([this] { return port.written.size() == 3; }));
    EXPECT_EQ(port.written, "AZB");
}

// The link has to notice a command added to its queue without passing through its own Enqueue.
TEST_F(LinkSender, CommandsEnqueuedOnTheQueueDirectlyAreSent) {
    link.queue().Enqueue({"7", "go"});
    EXPECT_TRUE(waitFor([this] { return port.written == "7"; }));
}

TEST_F(LinkSender, OpenPortOnTheOpenPortSendsNothing) {
    // False here means that nothing was opened anew. A failed opening returns false too, so
    // Connected() is what tells the two apart.
    EXPECT_FALSE(link.OpenPort("/dev/pts/test"));
    EXPECT_TRUE(port.Connected());
    EXPECT_TRUE(ui.log.isEmpty());
    runFor(20);
    EXPECT_TRUE(port.written.isEmpty());
}

TEST_F(LinkSender, OpenPortOnAnotherPort) {
    QSignalSpy closed(&port, &provixm::link::StandPort::OnDeActivate);
    EXPECT_TRUE(link.OpenPort("/dev/pts/other"));
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(port.ComNo(), "/dev/pts/other");

    port.missing << "COM7";
    // The former port is closed even though the new one cannot be opened, and it is not reopened:
    // the link ends up without a connection.
    EXPECT_FALSE(link.OpenPort("COM7"));
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(ui.log, QStringList{QString::fromUtf8("COM порт не доступен. Выберите другой порт")});
}

// A reset drops both the waiting "mode" and the queued "1", so ">" is the only byte written. It
// clears the mode flag and sets Inom to -1 but keeps PercentU. The result kind stays None although
// "CE" arrived, which shows that the reply was thrown away and not merely delayed.
TEST_F(LinkSender, ResetStand) {
    QSignalSpy done(&link, &StandLink::standResetDone);
    session.setSpsMode(true);
    session.StandState.Inom = 5;
    session.StandState.PercentU = 100;
    link.Enqueue({"mode", "CE"});
    link.Enqueue({"1", "U"});
    ASSERT_TRUE(waitFor([this] { return link.isBusy(); }));
    link.ResetStand();
    ASSERT_TRUE(waitFor([this] { return events.contains("wait:5000"); }));
    // Whatever the stand says during the reset is discarded with the receive queue.
    port.inject(indicator("CE"));
    ASSERT_TRUE(done.wait(2000));
    EXPECT_EQ(events, (QStringList{"tx:>", "wait:5000", "wait:100"}));
    EXPECT_EQ(port.written, ">");
    EXPECT_FALSE(link.isBusy());
    EXPECT_TRUE(link.isIdle());
    EXPECT_FALSE(session.SpsMode());
    EXPECT_EQ(session.StandState.Inom, -1);
    EXPECT_EQ(session.StandState.PercentU, 100);
    EXPECT_EQ(session.ResultKind(), provixm::session::ResultKind::None);
}

// Unlike a stand reset, this frees the sender and keeps the commands. The current one is held
// apart from the waiting entries, hence one entry, "1", beside the current "mode".
TEST_F(LinkSender, ResetStateLeavesTheQueue) {
    link.Enqueue({"mode", "CE"});
    ASSERT_TRUE(waitFor([this] { return link.isBusy(); }));
    link.Enqueue({"1", "U"});
    link.ResetState();
    // Not busy any more: the current "mode" is taken up again and waits anew.
    ASSERT_TRUE(waitFor([this] { return events.contains("wait:100"); }));
    EXPECT_TRUE(waitFor([this] { return link.isBusy(); }));
    EXPECT_EQ(link.queue().CurrentCommand(), "mode");
    EXPECT_EQ(link.queue().entries().size(), 1);
}

TEST_F(LinkSender, StoppedSenderWaitsForSetBusy) {
    link.Enqueue({"1", "U"});
    ASSERT_TRUE(waitFor([this] { return port.written == "1"; }));
    // The run control stops: queue cleared, then the sender is freed separately.
    link.ClearQueue();
    link.Enqueue({"2", "go"});
    runFor(30);
    EXPECT_EQ(port.written, "1");
    link.setBusy(false);
    EXPECT_TRUE(waitFor([this] { return port.written == "12"; }));
}
