/*
 * Ends an exchange with the stand: a connected port gets the reset, and the caller's callback runs
 * once the link falls idle or a guard time has run out.
 */
#include "linkidlewait.h"

#include "link/standlink.h"

#include <QTimer>

namespace provixm::runner {

void WhenLinkIdle(QObject* owner, link::StandLink& link, int guardMs, std::function<void()> done) {
    if (link.isIdle()) {
        done();
        return;
    }
    auto* guard = new QTimer(owner);
    guard->setSingleShot(true);
    QObject::connect(&link, &link::StandLink::idle, guard, [guard, done] {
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

void ResetStandThenEnd(QObject* owner, link::StandLink& link, std::function<void()> done) {
    if (!link.port().Connected()) {
        done();
        return;
    }
    // Commands still queued are dropped first, so that ">" does not wait behind them.
    link.ClearQueue();
    link.Transmit(">");
    WhenLinkIdle(owner, link, 1000, std::move(done));
}

} // namespace provixm::runner
