// provixm-standsim over a real pty: reset and mode report, a first meter error point answered
// key by key, results per place, determinism and the line faults of its scenarios.

#include "programsteps.h"
#include "standsimprocess.h"

#include <gtest/gtest.h>

#include "core/link/cp1251.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace provixm::standsim::test {
namespace {

using link::cp1251;

// Keys after which the sender goes straight on to the next step without reading an answer.
bool isPseudoKey(const QByteArray& key) {
    return key == "go" || key == "pause" || key == "pause3000" || key == "pause5000" ||
           key == "null1000" || key == "null2000" || key == "@";
}

// Sends the steps as the program's sender does: a real key holds the queue until a message
// containing it arrives; "mode" sends nothing and only waits.
void runProgram(StandsimProcess& sim, const Steps& steps) {
    for (const Step& s : steps) {
        if (s.Key == "null1000" || s.Key == "null2000" || s.Key == "@")
            continue;
        if (s.Command != "mode")
            sim.type(s.Command);
        // Messages that come after such a step are not lost: they stay queued, and the next
        // waitFor reads through them. This is how "mode" can find a display that arrived earlier.
        if (isPseudoKey(s.Key))
            continue;
        // A miss ends only this function; the calling test continues with its own checks.
        ASSERT_TRUE(sim.waitFor(s.Key))
            << "no answer with \"" << link::decodeCp1251(s.Key).toStdString() << "\" to \""
            << s.Command.toStdString() << "\"";
    }
}

// Awaits "CE" at the end, so it suits currents of 1 % and above; smaller ones end on another
// display in startMeterError.
Steps firstMeterErrorPoint(const Point& p) {
    return sourceSetup(p) + Steps{{"=", "pause"},
                                  {"=", "C 0"},
                                  {fixed(p.MeterConstant) + "=", "T"},
                                  {fixed(p.TimeS) + "=", "go"},
                                  {"mode", "CE"}};
}

// The first `count` result messages (type 8) from now on.
QList<QByteArray> results(StandsimProcess& sim, int count) {
    // The 5 s limit applies to each message, not to the whole call. On a timeout the list comes
    // back short, so callers have to check its size or content. Messages of other types are read
    // and dropped.
    QList<QByteArray> texts;
    while (texts.size() < count) {
        const auto m = sim.read(5000);
        if (!m)
            break;
        if (m->Type == 8)
            texts.append(m->Text);
    }
    return texts;
}

TEST(StandsimPty, ResetReportsTheModeByteAndMainDisplay) {
    for (const char* mode : {"7", "3"}) {
        StandsimProcess sim({"--mode-byte", mode});
        ASSERT_TRUE(sim.ok());
        sim.type(">");
        // Uses read() rather than waitFor(), which would skip messages: the mode report has to be
        // the very first one and the main display the second.
        const auto report = sim.read();
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->Type, 12);
        EXPECT_EQ(report->Text, QByteArray(mode));
        const auto main = sim.read();
        ASSERT_TRUE(main.has_value());
        EXPECT_TRUE(main->Text.contains(cp1251("П0")));
    }
}

TEST(StandsimPty, FirstMeterErrorPointThenErrorsPerPlace) {
    StandsimProcess sim({"--time-scale", "0.01", "--errors", "1:0.2,2:-0.5,3:0.4"});
    ASSERT_TRUE(sim.ok());
    Point p;
    p.Unom = 57.7;
    p.Inom = 5;
    p.PercentI = 10;
    p.Km = 0.5;
    p.LC = 1;
    p.Phases = 128;
    p.TimeS = 5;
    runProgram(sim, firstMeterErrorPoint(p));
    // Six messages are two periods of three places, so the list also shows that the values repeat
    // when there is no scatter.
    const QList<QByteArray> first = results(sim, 6);
    EXPECT_EQ(first, (QList<QByteArray>{"C1 0.200", "C2 -0.500", "C3 0.400", "C1 0.200",
                                        "C2 -0.500", "C3 0.400"}));

    // The state holds the resulting current, 5 A * 10 % = 0.5 A, and names LC 1 as "L".
    const QJsonObject o = sim.state();
    EXPECT_EQ(o["regime"].toString(), "error");
    EXPECT_DOUBLE_EQ(o["voltage"].toDouble(), 57.7);
    EXPECT_DOUBLE_EQ(o["current"].toDouble(), 0.5);
    EXPECT_EQ(o["PhaseMask"].toInt(), 128);
    EXPECT_EQ(o["Km"].toDouble(), 0.5);
    EXPECT_EQ(o["LC"].toString(), "L");
    EXPECT_EQ(o["Frequency"].toDouble(), 50);
    EXPECT_EQ(o["MeterConstant"].toDouble(), 0.5);
    EXPECT_EQ(o["TimeS"].toDouble(), 5);
}

TEST(StandsimPty, SeedFixesTheScatter) {
    // Every run starts its own process, so equal lists mean that the seed alone fixes the scatter.
    auto run = [](const char* seed) {
        StandsimProcess sim({"--time-scale", "0.01", "--scatter", "0.1", "--seed", seed});
        EXPECT_TRUE(sim.ok());
        runProgram(sim, firstMeterErrorPoint(Point{}));
        return results(sim, 6);
    };
    const auto a = run("7");
    // Without this check two empty lists would pass as equal.
    EXPECT_EQ(a.size(), 6);
    EXPECT_EQ(a, run("7"));
    EXPECT_NE(a, run("8"));
}

TEST(StandsimPty, SilentStandAnswersNothing) {
    StandsimProcess sim({"--silent"});
    ASSERT_TRUE(sim.ok());
    sim.type(">");
    EXPECT_TRUE(sim.readRaw(300).isEmpty());
}

TEST(StandsimPty, SilentFromAMoment) {
    StandsimProcess sim({"--silent-after", "300"});
    ASSERT_TRUE(sim.ok());
    sim.type(">");
    EXPECT_TRUE(sim.waitFor(cp1251("П0")));
    // 500 ms goes past the 300 ms mark even if the first answer came at once.
    QThread::msleep(500);
    sim.type(">");
    EXPECT_TRUE(sim.readRaw(300).isEmpty());
}

TEST(StandsimPty, GarbledStretchThenCleanMessagesAndScriptedSends) {
    QTemporaryDir dir;
    const QString script = dir.filePath("scenario.txt");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Leaves 100 ms between the end of the garbling and the first scripted message, and 50 ms more
    // before the second, which fixes their order.
    f.write("# garble everything, then talk cleanly again\n"
            "0 garble 1\n"
            "300 garble 0\n"
            "400 error 8 2\n"
            "450 send 8 C3 1.5\n");
    // Closing writes the buffered text out, so the simulator finds the whole script when it
    // starts.
    f.close();
    StandsimProcess sim({"--script", script, "--seed", "3"});
    ASSERT_TRUE(sim.ok());
    sim.type(">");
    const QByteArray garbled = sim.readRaw(150);
    EXPECT_FALSE(garbled.isEmpty());
    EXPECT_FALSE(garbled.contains(QByteArray("<7", 2) + '\0')); // the report did not survive
    // With the 150 ms of readRaw this makes at least 350 ms, past the "garble 0" at 300.
    QThread::msleep(200);
    // The garbled bytes end at the next 0 byte; the messages after it arrive whole.
    QList<WireMessage> seen;
    // Reads over whatever the damaged bytes decode to until the scripted error turns up.
    EXPECT_TRUE(sim.waitFor("ERR8 C2", 2000, &seen));
    // Nothing may come between the error and the scripted send, hence a plain read().
    const auto sent = sim.read();
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->Type, 8);
    EXPECT_EQ(sent->Text, QByteArray("C3 1.5"));
    sim.type(">");
    EXPECT_TRUE(sim.waitFor(cp1251("П0")));
}

TEST(StandsimPty, DroppedBytesAreSeeded) {
    auto run = [] {
        StandsimProcess sim({"--drop", "0.3", "--seed", "5"});
        EXPECT_TRUE(sim.ok());
        sim.type(">");
        return sim.readRaw(200);
    };
    const QByteArray a = run();
    // A complete answer has 3 + 4 = 7 bytes, so fewer than 7 means at least one was dropped. The
    // fixed seed makes this outcome repeatable.
    EXPECT_LT(a.size(), 7); // "<7\0" and "1K0\0" lose bytes
    EXPECT_EQ(a, run());
}

} // namespace
} // namespace provixm::standsim::test

namespace provixm::standsim::test {
namespace {

TEST(StandsimOptions, TimeScaleMustBeFiniteAndPositive) {
    // "nan" and "inf" are read as numbers by common parsers, and NaN compares false with
    // everything, so a mere test for "not above zero" written as scale <= 0 would let it through.
    for (const char* scale : {"nan", "-nan", "inf", "-inf", "0", "-1", "x"}) {
        QProcess sim;
        // Started directly instead of through StandsimProcess, because the program is expected to
        // exit with an error and not to open a line.
        sim.start(QStringLiteral(STANDSIM_EXE), {"--time-scale", scale});
        ASSERT_TRUE(sim.waitForFinished(10000)) << scale;
        EXPECT_NE(sim.exitCode(), 0) << scale;
        EXPECT_TRUE(sim.readAllStandardError().contains("--time-scale")) << scale;
    }
}

} // namespace
} // namespace provixm::standsim::test
