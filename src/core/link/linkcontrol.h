#pragma once

#include "commandqueue.h"
#include "ttrans.h"

#include <QByteArray>

namespace provixm::link {

// What the run control, the command programs and the result handlers ask of the stand link.
// The stand link implements it; tests can record the calls.
class LinkControl {
public:
    virtual ~LinkControl() = default;

    // Appends a command to the queue; the sender takes it when the current one is released.
    virtual void Enqueue(const TTrans& t) = 0;
    // Empties the queue and forgets the current command (Busy is left as it is).
    virtual void ClearQueue() = 0;
    // Writes a command at once, bypassing the queue (paced 20 ms per byte).
    virtual void Transmit(const QByteArray& command) = 0;
    // ">" , a 5 s wait, the unknown stand state, an empty queue, then the point is set up again.
    virtual void ResetStand() = 0;
    // The sender stops waiting for the current command's reply.
    virtual void setBusy(bool busy) = 0;
    // An error text is shown: the next stand message restarts the timer that clears it.
    virtual void setErrorPending() = 0;
    // The queue the command programs fill.
    virtual CommandQueue& queue() = 0;
};

} // namespace provixm::link
