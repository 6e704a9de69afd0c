/*
 * Turns a measuring point into command and key pairs on the link queue and notes the result in the
 * session's StandState. The full set-up queues its steps without looking at that state; the
 * updates compare the point with it, so a full set-up normally comes first. The state is written
 * as soon as a step is queued, so the next comparison is with what was last queued, not with what
 * the stand has confirmed. The updates neither send nor record the power factor and the delay.
 */
#include "sourcesetup.h"

#include "core/execution/commandtexts.h"
#include "core/link/commandqueue.h"
#include "core/link/conversions.h"
#include "core/link/cp1251.h"
#include "core/session/session.h"
#include "core/session/standstate.h"

namespace provixm::execution {

using session::ResultKind;
using session::WorkingMode;

using link::FloatToStand;
using link::GeneralText;

namespace {

// phaseStep records this byte as the current PhaseMask, so a second point without current queues
// no phase change, while a point whose own mask differs from 184 does.
constexpr std::uint8_t kVoltagesOnly = 184;

} // namespace

SourceSetup::SourceSetup(link::CommandQueue& queue, session::Session& session)
    : queue_(queue), session_(session) {}

void SourceSetup::step(const QByteArray& command, const QByteArray& key) {
    queue_.Enqueue({command, key});
}

StandState& SourceSetup::state() {
    return session_.StandState;
}

bool SourceSetup::delayOn() const {
    return session_.delayBeforeMeasurement();
}

void SourceSetup::delayStep() {
    step(DelayText(session_.delaySeconds()), "@");
}

// The comparison must come before the assignment below. Both branches queue exactly one step with
// the key "go", so the sequence has the same length whether or not the time changes.
void SourceSetup::timeStep(const PointParameters& p) {
    if (p.TimeS != state().TimeS)
        step(FloatToStand(p.TimeS) + "=", "go");
    else
        step("=", "go");
    state().TimeS = p.TimeS;
}

bool SourceSetup::SendSourceSetup(const PointParameters& p) {
    StandState& ss = state();
    // No result message is taken until the program's final key has been seen.
    session_.setResultKind(ResultKind::None);

    step(">", link::cp1251("П0"));
    step("=", "U");
    step(PhaseCommand(p.PhaseMask), "go");
    ss.PhaseMask = p.PhaseMask;

    const QByteArray frequency = FloatToStand(p.Frequency) + "=";
    // Outside SPS mode external synchronisation replaces the frequency number with a lone "G"; in
    // SPS mode it queues nothing here, and only a point without it sends "G" and the number.
    if (!session_.SpsMode()) {
        if (p.ExternalSync) {
            step("G", "U");
        } else {
            step("F", "F");
            step(frequency, "U");
        }
    } else if (!p.ExternalSync) {
        step("G", "F");
        step(frequency, "U");
    }
    ss.Frequency = p.Frequency;

    step(GeneralText(p.Unom) + "=", "UP");
    step(GeneralText(p.PercentU) + "=", "@@");
    step("@", "pause");
    ss.Unom = p.Unom;
    ss.PercentU = p.PercentU;

    step(CurrentText(p) + "=", "IP");
    step(PercentText(p) + "=C", "CC");
    ss.Inom = p.Inom;
    ss.PercentI = p.PercentI;

    if (delayOn())
        delayStep();

    // The ending depends on the value: Km 1 sends no number, only "=" at Inom 5 or "==" at Inom
    // 0.5; Km -1 sends the number and "="; Km 0.5 with LC 1 sends the number and "=I=", with
    // another LC "=H=".
    QByteArray km;
    if (p.Km == 1)
        km = p.Inom >= 1 ? "=" : "==";
    else if (p.Km == -1)
        km = FloatToStand(p.Km) + "=";
    else
        km = FloatToStand(p.Km) + (p.LC == 1 ? "=I=" : "=H=");
    step(km, "T");
    ss.Km = p.Km;
    ss.LC = p.LC;
    ss.ErrorMax = p.ErrorMax;
    ss.ErrorMin = p.ErrorMin;
    // Manual mode keeps the number 3, which reads as the counting device kind.
    session_.setCurrentPointMode(session_.WorkingMode() == WorkingMode::Manual
                                     ? data::PointKind::CountingDevice
                                     : p.PointMode);
    return true;
}

// The intermediate mask is a bitwise AND, so a bit clear in either mask is clear in it: from 184
// to 120 the stand first gets 184 & 120 = 56, then 120.
bool SourceSetup::phaseStep(std::uint8_t mask) {
    StandState& ss = state();
    if (mask == ss.PhaseMask)
        return false;
    // After a reset the stand's phases are unknown (0): there is no union to keep on.
    if (ss.PhaseMask != 0)
        step(PhaseCommand(ss.PhaseMask & mask), "go");
    step(PhaseCommand(mask), "go");
    ss.PhaseMask = mask;
    return true;
}

// Only the own frequency outside SPS mode is compared with the state. External synchronisation
// outside SPS mode, and the own frequency within it, are queued at every update, which then
// returns true even if no value differs.
bool SourceSetup::frequencyStep(const PointParameters& p) {
    StandState& ss = state();
    bool changed = false;
    const QByteArray frequency = FloatToStand(p.Frequency) + "=";
    if (!session_.SpsMode() && p.ExternalSync) {
        step("G", "pause5000");
        changed = true;
    } else if (!session_.SpsMode() && !p.ExternalSync && p.Frequency != ss.Frequency) {
        step("F", "F");
        step(frequency, "pause5000");
        changed = true;
    } else if (session_.SpsMode() && !p.ExternalSync) {
        step("G", "F");
        step(frequency, "pause5000");
        changed = true;
    }
    ss.Frequency = p.Frequency;
    return changed;
}

// A change of either value sends both again, because the entry covers the nominal voltage and the
// percentage together.
bool SourceSetup::voltageStep(const PointParameters& p) {
    StandState& ss = state();
    if (p.Unom == ss.Unom && p.PercentU == ss.PercentU)
        return false;
    step("@=", "U");
    step(GeneralText(p.Unom) + "=", "UP");
    step(GeneralText(p.PercentU) + "=", ".");
    step("@", "pause3000");
    ss.Unom = p.Unom;
    ss.PercentU = p.PercentU;
    return true;
}

// The caller must have opened the entry with "C" and "=" and asked currentDiffers before this
// call, since the state is overwritten here.
void SourceSetup::currentValues(const PointParameters& p) {
    // Unlike the full set-up, the percentage here ends in "=" alone.
    step(CurrentText(p) + "=", "IP");
    step(PercentText(p) + "=", "CC");
    step("C", "pause3000");
    state().Inom = p.Inom;
    state().PercentI = p.PercentI;
}

bool SourceSetup::currentDiffers(const PointParameters& p) {
    return p.Inom != state().Inom || p.PercentI != state().PercentI;
}

// Runs at every update, even one that queues nothing, so that the error limits and the point kind
// follow the point.
void SourceSetup::finishUpdate(const PointParameters& p) {
    state().ErrorMax = p.ErrorMax;
    state().ErrorMin = p.ErrorMin;
    // Manual mode keeps the number 3, which reads as the counting device kind.
    session_.setCurrentPointMode(session_.WorkingMode() == WorkingMode::Manual
                                     ? data::PointKind::CountingDevice
                                     : p.PointMode);
}

bool SourceSetup::afterPhases(const PointParameters& p) {
    bool changed = frequencyStep(p);
    // The |= operator does not short-circuit: the voltage is handled even after a frequency
    // change.
    changed |= voltageStep(p);
    if (currentDiffers(p)) {
        step("C", "go");
        step("=", "I");
        currentValues(p);
        changed = true;
    }
    finishUpdate(p);
    return changed;
}

bool SourceSetup::UpdateSourceSetup(const PointParameters& p) {
    const bool phases = phaseStep(p.PhaseMask);
    // afterPhases must stay on the left of ||; on the right it would be skipped whenever the
    // phases had changed.
    return afterPhases(p) || phases;
}

bool SourceSetup::UpdateSourceSetupCurrentFirst(const PointParameters& p) {
    bool changed = frequencyStep(p);
    changed |= voltageStep(p);
    // Kept for both halves of the current entry, so that an entry opened before the phase step is
    // also completed after it.
    const bool current = currentDiffers(p);
    if (current) {
        step("C", "go");
        step("=", "I");
    }
    // The phases of a point without current are switched with the currents off.
    changed |= phaseStep(p.PercentI == 0 ? kVoltagesOnly : p.PhaseMask);
    if (current) {
        currentValues(p);
        changed = true;
    }
    finishUpdate(p);
    return changed;
}

bool SourceSetup::UpdateConverterSourceSetup(const PointParameters& p) {
    StandState& ss = state();
    bool phases = false;
    if (p.PhaseMask != ss.PhaseMask) {
        if (ss.PhaseMask != 0)
            step(PhaseCommand(ss.PhaseMask & p.PhaseMask), "go");
        // This pause lies between the intermediate mask and the new one, which is why phaseStep,
        // which queues the two back to back, is not used here.
        step("5000", "@");
        step(PhaseCommand(p.PhaseMask), "pause5000");
        ss.PhaseMask = p.PhaseMask;
        step("5000", "@");
        phases = true;
    }
    return afterPhases(p) || phases;
}

} // namespace provixm::execution
