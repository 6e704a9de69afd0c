#pragma once

#include "core/execution/pointparameters.h"
#include "core/link/commandqueue.h"
#include "core/link/conversions.h"
#include "core/link/cp1251.h"
#include "core/session/session.h"
#include "core/session/standstate.h"
#include "scriptedoperator.h"

#include <gtest/gtest.h>

#include <QList>
#include <string>
#include <vector>

namespace provixm::execution::testing {

using data::PointKind;
using session::ResultKind;
using session::WorkingMode;

// One expected step; texts in UTF-8 (the Cyrillic keys become Windows-1251).
struct Step {
    QByteArray command;
    QByteArray key;
    Step(const char* c, const char* k) : command(link::cp1251(c)), key(link::cp1251(k)) {}
    Step(QByteArray c, const char* k) : command(std::move(c)), key(link::cp1251(k)) {}
};

// The phase switch byte as the one-byte command it is.
inline QByteArray ph(int mask) {
    return QByteArray(1, char(mask));
}

// Readable form of a step list: printable bytes as they are, others as <hex>.
inline std::string dump(const QList<link::TTrans>& steps) {
    auto text = [](const QByteArray& b) {
        std::string s;
        for (char c : b) {
            const auto u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u < 0x7f) {
                s += c;
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "<%02x>", u);
                s += buf;
            }
        }
        return s;
    };
    std::string out;
    for (const auto& t : steps)
        out += "\"" + text(t.command) + "\" -> \"" + text(t.key) + "\"\n";
    return out;
}

inline QList<link::TTrans> toTrans(const std::vector<Step>& steps) {
    QList<link::TTrans> out;
    for (const auto& s : steps)
        out.append({s.command, s.key});
    return out;
}

// A point of an ordinary error measurement: 57.7 V, 5 A, 100 %, unity power factor, 50 Hz,
// all six phases on.
inline PointParameters basePoint() {
    PointParameters p;
    p.Inom = 5;
    p.PercentI = 100;
    p.Km = 1;
    p.LC = 0;
    p.Unom = 57.7;
    p.PercentU = 100;
    p.Frequency = 50;
    p.ExternalSync = false;
    p.PhaseMask = 128;
    p.TimeChoice = 0;
    p.TimeS = 10;
    p.MeterConstant = 0.5;
    p.Fictive = false;
    p.OutTelem = 0;
    p.KalibView = 0;
    p.EnergyWh = 1000;
    p.ErrorMax = 1;
    p.ErrorMin = -1;
    p.Diapason = 0;
    p.PointMode = PointKind::Error;
    return p;
}

// The stand state a program leaves once the stand is at point p.
inline StandState stateAt(const PointParameters& p) {
    StandState ss;
    ss.Inom = p.Inom;
    ss.PercentI = p.PercentI;
    ss.Km = p.Km;
    ss.LC = p.LC;
    ss.Unom = p.Unom;
    ss.PercentU = p.PercentU;
    ss.Frequency = p.Frequency;
    ss.PhaseMask = p.PhaseMask;
    ss.TimeChoice = p.TimeChoice;
    ss.TimeS = p.TimeS;
    ss.MeterConstant = p.MeterConstant;
    ss.Fictive = p.Fictive;
    ss.KalibView = p.KalibView;
    ss.EnergyWh = p.EnergyWh;
    ss.ErrorMax = p.ErrorMax;
    ss.ErrorMin = p.ErrorMin;
    return ss;
}

// One stand link and session for one case of a table: a program runs on it and the test
// reads the queue it filled.
struct Env {
    testsupport::ScriptedOperator ui;
    session::Session session{ui};
    link::CommandQueue queue;

    Env() { session.setWorkingMode(WorkingMode::Adjustment); }
    StandState& ss() { return session.StandState; }
};

// The expected steps in the form of dump(), so that a failure shows both lists line by line.
inline std::string stepsOf(const std::vector<Step>& steps) {
    return dump(toTrans(steps));
}

} // namespace provixm::execution::testing

namespace provixm::execution::testing {

// The wire bytes of every queued command that holds a minus or a point, in queue order.
inline std::vector<std::string> wireOfSigned(const link::CommandQueue& queue) {
    std::vector<std::string> out;
    for (const auto& t : queue.entries()) {
        if (t.command.contains('-') || t.command.contains('.'))
            out.push_back(link::EncodeCommand(t.command).toStdString());
    }
    return out;
}

} // namespace provixm::execution::testing

#include "core/execution/nextpointprograms.h"

#include <functional>

namespace provixm::execution::testing {

// One row of a next-point program's table: what differs from the stand, what is enqueued.
struct NextCase {
    const char* name;
    std::function<void(PointParameters&, Env&)> setup;
    std::vector<Step> steps;
    std::vector<std::string> wire = {};
    bool changed = true;
    std::function<void(const Env&)> check = nullptr;
};

using NextProgram = std::function<bool(NextPointPrograms&, const PointParameters&)>;

// Runs each case from a stand that is at the base point.
inline void runNextTable(const std::vector<NextCase>& cases, const NextProgram& program) {
    for (const auto& c : cases) {
        Env env;
        env.session.setResultKind(ResultKind::MeterError);
        env.ss() = stateAt(basePoint());
        PointParameters p = basePoint();
        c.setup(p, env);
        NextPointPrograms programs(env.queue, env.session);
        EXPECT_EQ(program(programs, p), c.changed) << c.name;
        EXPECT_EQ(dump(env.queue.entries()), stepsOf(c.steps)) << c.name;
        EXPECT_EQ(wireOfSigned(env.queue), c.wire) << c.name;
        if (c.check)
            c.check(env);
    }
}

} // namespace provixm::execution::testing
