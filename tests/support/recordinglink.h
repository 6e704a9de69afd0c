#pragma once

#include "core/link/commandqueue.h"
#include "core/link/linkcontrol.h"

#include <QByteArray>
#include <QList>

namespace provixm::testsupport {

// Records what the handlers ask of the stand link.
class RecordingLink : public link::LinkControl {
public:
    void Enqueue(const link::TTrans& t) override { queue.Enqueue(t); }
    void ClearQueue() override { queue.ClearQueue(); }
    void Transmit(const QByteArray& command) override { transmitted << command; }
    void ResetStand() override { ++resets; }
    void SetBusy(bool) override {}
    void SetErrorPending() override { ++errorPending; }
    link::CommandQueue& Queue() override { return queue; }

    link::CommandQueue queue;
    QList<QByteArray> transmitted;
    int resets = 0;
    int errorPending = 0;
};

} // namespace provixm::testsupport
