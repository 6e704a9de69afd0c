/*
 * Builds lists of command/key pairs that a sender replays in order: the command is what gets
 * typed, the key is the text awaited in an answer or a pseudo key such as "go". A first point
 * starts from sourceSetup, a later one from sourceUpdate, which compares the point with the
 * previous one and emits steps for what differs. The two share the text helpers, so the 10 A base
 * for large currents holds on both paths. k1, k3 and k4 return only a power factor text, which the
 * caller places.
 */
#pragma once

// Command sequences of the program's point programs, built the way the program builds them,
// for feeding the stand simulator's menu in tests.

#include "core/link/conversions.h"
#include "core/link/cp1251.h"

#include <QByteArray>
#include <QList>
#include <cmath>

namespace provixm::standsim::test {

struct Step {
    QByteArray Command;
    QByteArray Key;
};
using Steps = QList<Step>;

struct Point {
    double Unom = 220, PercentU = 100, Inom = 5, PercentI = 100, Km = 1, Frequency = 50;
    // Picks "=I=" for 1 and "=H=" for other values, and counts only when Km is neither 1 nor -1.
    int LC = 0;
    unsigned char Phases = 128;
    bool ExternalSync = false;
    double MeterConstant = 0.5, EnergyWh = 1000;
    int TimeS = 10;
};

inline QByteArray fixed(double x) {
    return link::FloatToStand(x);
}
inline QByteArray general(double x) {
    return link::GeneralText(x);
}
inline QByteArray byteOf(unsigned char b) {
    return QByteArray(1, char(b));
}

// Goes together with percentText, since both switch above 200 %. For 5 A at 400 % they send 10 A
// and 400 * 5 / 10 = 200 %, still 20 A.
inline QByteArray currentText(const Point& p) {
    return p.PercentI > 200 ? general(10) : general(p.Inom);
}
inline QByteArray percentText(const Point& p) {
    return p.PercentI > 200 ? general(p.PercentI * p.Inom / 10) : general(p.PercentI);
}

// The full source set-up every first point begins with.
inline Steps sourceSetup(const Point& p, bool sps = false) {
    Steps s{{">", link::cp1251("П0")}, {"=", "U"}, {byteOf(p.Phases), "go"}};
    if (!sps && p.ExternalSync)
        s += Step{"G", "U"};
    if (!sps && !p.ExternalSync)
        s += {{"F", "F"}, {fixed(p.Frequency) + "=", "U"}};
    if (sps && !p.ExternalSync)
        s += {{"G", "F"}, {fixed(p.Frequency) + "=", "U"}};
    s += {{general(p.Unom) + "=", "UP"},
          {general(p.PercentU) + "=", "@@"},
          {"@", "pause"},
          {currentText(p) + "=", "IP"},
          {percentText(p) + "=C", "CC"}};
    // A factor of 1 is not typed at all: one "=" from 1 A up, two below.
    if (p.Km == 1)
        s += Step{p.Inom >= 1 ? "=" : "==", "T"};
    else if (p.Km == -1)
        s += Step{fixed(p.Km) + "=", "T"};
    else
        s += Step{fixed(p.Km) + (p.LC == 1 ? "=I=" : "=H="), "T"};
    return s;
}

// The source update of the point-to-point programs; `was` is what the stand was set to.
inline Steps sourceUpdate(const Point& p, const Point& was, bool currentFirst = false,
                          bool creepPhases = false) {
    Steps s;
    const unsigned char phases = creepPhases ? 184 : p.Phases;
    auto phaseStep = [&] {
        // Goes through the bits common to both masks before the new mask: from 184 to 134 it sends
        // 128, then 134.
        if (phases != was.Phases)
            s += {{byteOf(was.Phases & phases), "go"}, {byteOf(phases), "go"}};
    };
    const bool currentChanged = p.Inom != was.Inom || p.PercentI != was.PercentI;
    if (!currentFirst)
        phaseStep();
    if (!p.ExternalSync && p.Frequency != was.Frequency)
        s += {{"F", "F"}, {fixed(p.Frequency) + "=", "pause5000"}};
    if (p.Unom != was.Unom || p.PercentU != was.PercentU)
        s += {{"@=", "U"},
              {general(p.Unom) + "=", "UP"},
              {general(p.PercentU) + "=", "."},
              {"@", "pause3000"}};
    if (currentChanged)
        s += {{"C", "go"}, {"=", "I"}};
    // With currentFirst the phases change after the current entry is opened and before its new
    // values are typed.
    if (currentFirst)
        phaseStep();
    if (currentChanged)
        s += {{currentText(p) + "=", "IP"}, {percentText(p) + "=", "CC"}, {"C", "pause3000"}};
    return s;
}

// Power factor texts K1..K4 of the point-to-point programs.
inline QByteArray k1(const Point& p, const Point& was, bool minusLast = false) {
    if (p.Km == was.Km && p.LC == was.LC)
        return std::abs(p.Km) == 1 ? "=" : "==";
    QByteArray t = fixed(p.Km);
    // The minus has to move before "=" is appended, or it would land behind the "=".
    if (minusLast)
        t = link::MoveMinusToEnd(t);
    if (std::abs(p.Km) == 1)
        return t + "=";
    return t + (p.LC == 1 ? "=I=" : "=H=");
}
inline QByteArray k3(const Point& p, const Point& was) {
    if (p.Km == was.Km && p.LC == was.LC)
        return p.Km == 1 ? "=" : "==";
    if (p.Km == 1)
        return "1=";
    return fixed(p.Km) + (p.LC == 1 ? "=I=" : "=H=");
}
inline QByteArray k4(const Point& p, const Point& was) {
    if (p.Km == was.Km && p.LC == was.LC)
        return {};
    if (std::abs(p.Km) == 1)
        return link::MoveMinusToEnd(fixed(p.Km));
    return "1";
}

inline QByteArray additionalKey(const Point& p) {
    return p.PercentI == 0 ? QByteArray("CC1") : link::cp1251("ЧC1");
}

} // namespace provixm::standsim::test
