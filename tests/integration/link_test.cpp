// The real stand link over TMyComm against provixm-standsim on a pty: the start-up reset and
// the stand's mode report, a queue released key by key, a silent stand, and garbled stretches
// of the line that the reader leaves behind at the next 0 byte.

#include "simulatorprocess.h"
#include "standconnection.h"

#include "core/link/conversions.h"
#include "core/link/cp1251.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace provixm::integration {

using testsupport::SimulatorProcess;
using testsupport::kLongWaitMs;
using testsupport::StandConnection;
namespace {

using link::cp1251;

constexpr double kTimeFactor = 0.02;

bool isPseudoKey(const QByteArray& key) {
    return key == "go" || key == "pause" || key == "pause3000" || key == "pause5000" ||
           key == "null1000" || key == "null2000" || key == "@";
}

TEST(StandLinkOverPty, StartUpResetBringsTheModeReportAndTheMainDisplay) {
    for (const char* modeByte : {"7", "3"}) {
        SCOPED_TRACE(modeByte);
        SimulatorProcess sim({"--mode-byte", modeByte});
        ASSERT_TRUE(sim.ok());
        StandConnection c(kTimeFactor);
        ASSERT_TRUE(c.open(sim.path()));
        QSignalSpy modes(&c.link, &link::StandLink::standModeReceived);

        c.link.Transmit(">");
        ASSERT_TRUE(modes.wait(kLongWaitMs)) << c.describe();
        EXPECT_EQ(modes.takeFirst().at(0).value<char>(), modeByte[0]);
        const int main = c.waitForMessage(
            [](int, const QByteArray& text) { return text.contains(cp1251("П0")); });
        ASSERT_GE(main, 0) << c.describe();
        // The mode report comes first, raw; the main display after it, decoded.
        EXPECT_EQ(c.received.first().type, 12);
        EXPECT_EQ(c.received.first().payload, QByteArray(modeByte));
        EXPECT_EQ(c.received[main].type, 1);

        // The port already open under that name: nothing is done, nothing is sent.
        EXPECT_FALSE(c.open(sim.path()));
        EXPECT_EQ(c.transmitted, QList<QByteArray>{">"});
        EXPECT_TRUE(c.ui.log.isEmpty()) << c.ui.log.join('|').toStdString();
    }
}

TEST(StandLinkOverPty, QueueOfCommandsIsReleasedKeyByKey) {
    SimulatorProcess sim({"--time-scale", "0.02"});
    ASSERT_TRUE(sim.ok());
    StandConnection c(kTimeFactor);
    ASSERT_TRUE(c.open(sim.path()));
    // The power measurement set-up at 57.7 V, 0.5 A and 0.5 C, typed key by key.
    const QList<link::TTrans> steps = {
        {">", cp1251("П0")}, {"=", "U"},      {QByteArray(1, char(128)), "go"},
        {"F", "F"},          {"50=", "U"},    {"57.7=", "UP"},
        {"100=", "@@"},      {"@", "pause"},  {"5=", "IP"},
        {"10=C", "CC"},      {"0.5=H=", "T"}, {"=", "go"},
        {"mode", "CP"}};
    for (const auto& s : steps)
        c.link.Enqueue(s);
    ASSERT_TRUE(c.waitIdle()) << c.describe();

    QList<QByteArray> expectedWire;
    for (const auto& s : steps)
        if (s.command != "mode")
            expectedWire << link::EncodeCommand(s.command);
    EXPECT_EQ(c.transmitted, expectedWire);
    EXPECT_TRUE(c.transmitted.contains("57:7=")) << "the point goes out as ':'";

    // Every awaited key arrived after its command and before the next one went out.
    qsizetype at = 0;
    for (const auto& s : steps) {
        if (s.command != "mode") {
            while (at < c.events.size() && !c.events[at].sent)
                ++at;
            ASSERT_LT(at, c.events.size()) << c.describe();
            ++at;
        }
        if (isPseudoKey(s.key))
            continue;
        bool acknowledged = false;
        for (qsizetype i = at; i < c.events.size() && !c.events[i].sent && !acknowledged; ++i)
            acknowledged = c.events[i].bytes.contains(s.key);
        EXPECT_TRUE(acknowledged) << "\"" << s.command.toStdString() << "\" awaiting \""
                                  << link::decodeCp1251(s.key).toStdString() << "\"\n"
                                  << c.describe();
    }
    EXPECT_EQ(c.session.ResultKind(), provixm::session::ResultKind::Power);

    const QJsonObject state = sim.state();
    EXPECT_EQ(state["regime"].toString(), "power");
    EXPECT_DOUBLE_EQ(state["voltage"].toDouble(), 57.7);
    EXPECT_DOUBLE_EQ(state["current"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(state["Km"].toDouble(), 0.5);
    EXPECT_EQ(state["LC"].toString(), "C");
}

TEST(StandLinkOverPty, SilentStandGetsTheRequestAgainAndWarnsTheOperatorOnce) {
    SimulatorProcess sim({"--silent"});
    ASSERT_TRUE(sim.ok());
    StandConnection c(kTimeFactor);
    ASSERT_TRUE(c.open(sim.path()));
    // "=" awaiting "T" is sent again every re-request period until the stand answers.
    c.link.Enqueue({"=", "T"});
    const QString warning = QStringLiteral("Источник не отвечает !");
    ASSERT_TRUE(c.waitFor([&] { return c.ui.log.contains(warning); })) << c.describe();
    // Four silent watchdog periods: the request went out again at least once before the box.
    const qsizetype sentByThen = c.transmitted.size();
    EXPECT_GE(sentByThen, 2);
    // Many more silent periods: the request goes on, the box is not shown again.
    ASSERT_TRUE(c.waitFor([&] { return c.transmitted.size() >= sentByThen + 5; })) << c.describe();
    EXPECT_EQ(c.ui.log, QStringList{warning});
    for (const QByteArray& sent : c.transmitted)
        EXPECT_EQ(sent, "=");
    EXPECT_TRUE(c.link.isBusy());
    EXPECT_EQ(c.link.queue().AwaitedKey(), "T");
}

// The scripted stretch starts well after the link has opened the port (opening clears it).
constexpr int kStretchMs = 1500;

QByteArray scriptLine(int ms, const QByteArray& action) {
    return QByteArray::number(ms) + ' ' + action + '\n';
}

TEST(StandLinkOverPty, GarbledStretchEndsAtTheNextZeroByte) {
    struct Case {
        const char* name;
        int lines; // garbled messages in the stretch
        bool dropped;
    };
    const Case cases[] = {
        {"a short stretch joins the next message", 2, false},
        {"a stretch past the payload limit is dropped", 60, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QByteArray script = scriptLine(kStretchMs, "garble 1");
        for (int i = 0; i < k.lines; ++i)
            script += scriptLine(kStretchMs + 1 + i, "send 8 C1 0.200 C2 0.300 C3 0.400");
        int t = kStretchMs + k.lines + 50;
        script += scriptLine(t, "garble 0");
        script += scriptLine(t + 50, "send 8 C2 -0.500 # its 0 byte ends the stretch");
        script += scriptLine(t + 100, "send 8 C3 0.400");
        SimulatorProcess sim({"--seed", "11"}, script);
        ASSERT_TRUE(sim.ok());
        StandConnection c(kTimeFactor);
        ASSERT_TRUE(c.open(sim.path()));

        const int clean =
            c.waitForMessage([](int, const QByteArray& text) { return text == "C3 0.400"; });
        ASSERT_GE(clean, 0) << c.describe();
        EXPECT_EQ(c.received[clean].type, 8);
        // Nothing of the stretch, nor the message that ended it, was read as sent.
        for (int i = 0; i < clean; ++i) {
            EXPECT_FALSE(c.received[i].payload.contains("C1 0.200")) << c.describe();
            EXPECT_FALSE(c.received[i].payload.contains("C2 -0.500")) << c.describe();
        }
        if (k.dropped) {
            EXPECT_EQ(c.dropped, 1);
            EXPECT_EQ(clean, 0) << c.describe();
        } else {
            EXPECT_EQ(c.dropped, 0);
            EXPECT_EQ(clean, 1) << c.describe();
        }

        // The line is in step again: a queue is released as usual.
        c.link.Enqueue({">", cp1251("П0")});
        c.link.Enqueue({"=", "U"});
        EXPECT_TRUE(c.waitIdle()) << c.describe();
    }
}

} // namespace
} // namespace provixm::integration
