#pragma once

#include "core/execution/pointparameters.h"

#include <QByteArray>
#include <cstdint>

namespace provixm::link {
class CommandQueue;
}
namespace provixm::session {
class Session;
struct StandState;
} // namespace provixm::session

namespace provixm::execution {

using session::StandState;

// Brings the stand's source to a point: the full set-up of a first point and the updates that
// send only what differs from the stand state. Every routine only appends to the queue and
// records in the session's StandState what the stand will be set to once the queue is sent.
class SourceSetup {
public:
    SourceSetup(link::CommandQueue& queue, session::Session& session);

    // Phases, frequency, voltage, current, delay and power factor, all sent; always true.
    bool SendSourceSetup(const PointParameters& p);

    // Sends the phases, frequency, voltage and current that differ; true when it sent any.
    bool UpdateSourceSetup(const PointParameters& p);

    // As UpdateSourceSetup, but the current entry opens before the phases change, and a point
    // without current switches the current phases off (byte 184).
    bool UpdateSourceSetupCurrentFirst(const PointParameters& p);

    // As UpdateSourceSetup, with 5 s settling around the phase change of a converter.
    bool UpdateConverterSourceSetup(const PointParameters& p);

protected:
    void step(const QByteArray& command, const QByteArray& key);
    StandState& state();
    bool delayOn() const;
    void delayStep();
    // The final time step of a meter error or additional test: the seconds, or "=" to keep them.
    void timeStep(const PointParameters& p);

    link::CommandQueue& queue_;
    session::Session& session_;

private:
    // Switches on the union of the old and new phases, then the new set.
    bool phaseStep(std::uint8_t mask);
    bool frequencyStep(const PointParameters& p);
    bool voltageStep(const PointParameters& p);
    void finishUpdate(const PointParameters& p);
    // Frequency, voltage, current and limits: everything of an update after the phase step.
    bool afterPhases(const PointParameters& p);
    bool currentDiffers(const PointParameters& p);
    // The current, the percentage and the closing "C" of a current entry.
    void currentValues(const PointParameters& p);
};

} // namespace provixm::execution
