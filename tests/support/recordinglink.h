/*
 * Puts queued commands into a real CommandQueue the test can inspect, keeps direct transmissions
 * in a list, and merely counts resets and pending errors.
 */
#pragma once

#include "core/link/commandqueue.h"
#include "core/link/linkcontrol.h"

#include <QByteArray>
#include <QList>

namespace provixm::testsupport {

// Records what the handlers ask of the stand link.
class RecordingLink : public link::LinkControl {
public:
    void Enqueue(const link::TTrans& t) override { commands.Enqueue(t); }
    void ClearQueue() override { commands.ClearQueue(); }
    void Transmit(const QByteArray& command) override { transmitted << command; }
    void ResetStand() override { ++resets; }
    // Busy changes leave no trace, so a test cannot check them through this class.
    void setBusy(bool) override {}
    void setErrorPending() override { ++errorPending; }
    link::CommandQueue& queue() override { return commands; }

    link::CommandQueue commands;
    QList<QByteArray> transmitted;
    int resets = 0;
    int errorPending = 0;
};

} // namespace provixm::testsupport
