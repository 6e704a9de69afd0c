/*
 * Checks the texts built for stand commands, both in readable form and as link::EncodeCommand
 * turns them into wire bytes. The readable form keeps "." and "-", which travel as ":" and ";".
 * The power factor text also depends on the last known stand state, so those rows give the wanted
 * point and the state side by side. The current, percentage, phase and delay texts depend on their
 * argument alone.
 */
#include "core/execution/commandtexts.h"
#include "core/link/conversions.h"

#include <gtest/gtest.h>

using namespace provixm;
using namespace provixm::execution;
using V = PowerFactorVariant;

namespace {

// Stands in for an empty optional, so a row can expect "no step" with the same string comparison
// as a real text.
const char* const kNoStep = "<no step>";

} // namespace

TEST(PowerFactorText, FourVariants) {
    // Km and LC are the wanted point, ssKm and ssLc what the stand already has; a difference in
    // either one makes a change. For K2 with -0.5 and LC 1 against 1 and 0, the text is the
    // magnitude, the minus, "=", then "I" and "=": "0.5-=I=", sent as "0:5;=I=". LC 2 gives "H"
    // instead of "I".
    const struct {
        V variant;
        double km;
        int lc;
        double ssKm;
        int ssLc;
        const char* text;
        const char* wire;
    } cases[] = {
        // K1: unchanged "=" for |Km| = 1, else "=="
        {V::K1, 1, 0, 1, 0, "=", "="},
        {V::K1, -1, 0, -1, 0, "=", "="},
        {V::K1, 0.5, 1, 0.5, 1, "==", "=="},
        {V::K1, 1, 0, 0.5, 1, "1=", "1="},
        {V::K1, -1, 0, 1, 0, "-1=", ";1="},
        {V::K1, 0.5, 1, 1, 0, "0.5=I=", "0:5=I="},
        {V::K1, 0.5, 2, 0.5, 1, "0.5=H=", "0:5=H="}, // only the load character changed
        {V::K1, -0.8, 0, 1, 0, "-0.8=H=", ";0:8=H="},
        // K2: the minus moves to the end
        {V::K2, 1, 0, 1, 0, "=", "="},
        {V::K2, 0.5, 2, 0.5, 2, "==", "=="},
        {V::K2, -1, 0, 1, 0, "1-=", "1;="},
        {V::K2, -0.5, 1, 1, 0, "0.5-=I=", "0:5;=I="},
        {V::K2, -0.5, 2, 1, 0, "0.5-=H=", "0:5;=H="},
        {V::K2, 0.8, 1, 1, 0, "0.8=I=", "0:8=I="},
        // K3: only a signed 1 is unity
        {V::K3, 1, 0, 1, 0, "=", "="},
        {V::K3, -1, 0, -1, 0, "==", "=="},
        {V::K3, 0.5, 1, 0.5, 1, "==", "=="},
        {V::K3, 1, 0, 0.5, 1, "1=", "1="},
        {V::K3, -1, 0, 1, 0, "-1=H=", ";1=H="},
        {V::K3, -1, 1, 1, 0, "-1=I=", ";1=I="},
        {V::K3, 0.5, 1, 1, 0, "0.5=I=", "0:5=I="},
        {V::K3, 0.5, 2, 1, 0, "0.5=H=", "0:5=H="},
        // K4: no step when unchanged; no "=" after it
        {V::K4, 0.5, 1, 0.5, 1, kNoStep, kNoStep},
        {V::K4, 1, 0, 1, 0, kNoStep, kNoStep},
        {V::K4, 1, 0, 0.5, 1, "1", "1"},
        {V::K4, -1, 0, 1, 0, "1-", "1;"},
        {V::K4, 0.5, 1, 1, 0, "1", "1"},
        {V::K4, 0.5, 2, 1, 0, "1", "1"},
    };
    for (const auto& c : cases) {
        PointParameters p;
        p.Km = c.km;
        p.LC = c.lc;
        StandState ss;
        ss.Km = c.ssKm;
        ss.LC = c.ssLc;
        const auto text = PowerFactorText(c.variant, p, ss);
        const std::string where = "K" + std::to_string(int(c.variant) + 1) + " Km " +
                                  std::to_string(c.km) + " LC " + std::to_string(c.lc);
        // The conditional yields a std::string on both branches, so contents are compared and not
        // pointers; an empty optional is never dereferenced.
        EXPECT_EQ(text ? text->toStdString() : kNoStep, c.text) << where;
        EXPECT_EQ(text ? link::EncodeCommand(*text).toStdString() : kNoStep, c.wire) << where;
    }
}

TEST(PowerFactorText, UnknownStandStateCountsAsChanged) {
    PointParameters p;
    p.Km = 1;
    p.LC = 0;
    StandState ss;
    // With a known state of 1 and 0 this point would give "=" for K1 and no step for K4. An
    // unknown state must force the full text, since nothing can be left unchanged on a stand whose
    // setting is not known.
    ss.setUnknown();
    EXPECT_EQ(PowerFactorText(V::K1, p, ss), QByteArray("1="));
    EXPECT_EQ(PowerFactorText(V::K4, p, ss), QByteArray("1"));
}

TEST(CurrentAndPercentText, TwoHundredPercentRule) {
    // Above 200 % the base becomes 10 A and the percentage is rescaled to keep the current: 300 %
    // of 2.5 A is 7.5 A, so "10" and "75". CurrentText and PercentText must take the same branch,
    // or the pair would describe another current.
    const struct {
        double inom, percent;
        const char* current;
        const char* percentText;
        const char* percentWire;
    } cases[] = {
        {5, 100, "5", "100", "100"},
        {5, 200, "5", "200", "200"},          // 200 % exactly is sent unscaled
        {5, 200.5, "10", "100.25", "100:25"}, // the same 10.025 A on a 10 A base
        {5, 400, "10", "200", "200"},
        {2.5, 300, "10", "75", "75"},
        {0.5, 0.4, "0.5", "0.4", "0:4"},
        {1, 1000, "10", "100", "100"},
        {5, 0, "5", "0", "0"},
    };
    for (const auto& c : cases) {
        PointParameters p;
        p.Inom = c.inom;
        p.PercentI = c.percent;
        EXPECT_EQ(CurrentText(p), QByteArray(c.current)) << c.inom << " A " << c.percent;
        EXPECT_EQ(PercentText(p), QByteArray(c.percentText)) << c.inom << " A " << c.percent;
        // The suffix is added before encoding to show that only the decimal point of the number
        // changes and "=C" passes through.
        EXPECT_EQ(link::EncodeCommand(PercentText(p) + "=C"), QByteArray(c.percentWire) + "=C");
    }
}

TEST(PhaseCommand, EveryPhaseByteIsOneRawByteOnTheWire) {
    // Masks 128 to 191 are the bytes whose top two bits are 10. Encoding must leave them alone,
    // because a text conversion could turn one such byte into two.
    for (int mask = 128; mask <= 191; ++mask) {
        const QByteArray command = PhaseCommand(std::uint8_t(mask));
        ASSERT_EQ(command.size(), 1);
        // Plain char may be signed, in which case 128 would read as -128; the cast makes the
        // comparison with the mask valid.
        EXPECT_EQ(static_cast<unsigned char>(command[0]), mask);
        EXPECT_EQ(link::EncodeCommand(command), command) << mask;
    }
}

// The argument is in seconds and the command in milliseconds, so 30 becomes "30000".
TEST(DelayText, Milliseconds) {
    EXPECT_EQ(DelayText(1), QByteArray("1000"));
    EXPECT_EQ(DelayText(30), QByteArray("30000"));
}
