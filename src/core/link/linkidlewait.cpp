/*
 * Delays an action until the stand link is idle, with a timer as the limit.
 */
#include "linkidlewait.h"

#include "standlink.h"

#include <QTimer>

namespace provixm::link {

void WhenLinkIdle(QObject* owner, StandLink& link, int guardMs, std::function<void()> done) {
    if (link.isIdle()) {
        done();
        return;
    }
    // The guard is the context of both connections, so deleting it drops both; if the owner goes
    // first, `done` is not called.
    auto* guard = new QTimer(owner);
    guard->setSingleShot(true);
    QObject::connect(&link, &StandLink::idle, guard, [guard, done] {
        guard->stop();
        guard->deleteLater();
        done();
    });
    QObject::connect(guard, &QTimer::timeout, guard, [guard, done] {
        guard->deleteLater();
        done();
    });
    guard->start(guardMs);
}

void ResetStandThenEnd(QObject* owner, StandLink& link, std::function<void()> done) {
    if (!link.port().Connected()) {
        done();
        return;
    }
    // Emptied first, so no waiting command follows the ">".
    link.ClearQueue();
    link.Transmit(">");
    WhenLinkIdle(owner, link, 1000, std::move(done));
}

} // namespace provixm::link
