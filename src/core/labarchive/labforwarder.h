#pragma once

#include "core/outbox/laboutbox.h"

#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace provixm::labarchive {

// What one forwarding round did.
struct ForwardResult {
    int sent = 0;   // acknowledged by the server in this round (also those found there already)
    int failed = 0; // refused by the server in this round, kept with their reason
    int queued = 0; // still waiting after the round
    QString error;  // why the round stopped early (server unreachable, login refused); empty
                    // when it went through the whole queue

    // The stand's audit events the server took in this round, and those still waiting after it.
    int eventsSent = 0;
    qint64 eventsWaiting = 0;
};

// Sends the queued tests of one stand's file to the laboratory archive, in queue order, several
// tests per server transaction: a batch starts at one test and doubles while the server takes
// each in less than half the time budget, up to MaxBatchTests, and halves when one takes longer
// than the budget. A test that is already on the server (same stand identity and local key) is
// only marked sent, so a repeat after a lost acknowledgement changes nothing there. When the
// server refuses a batch for its data, its tests go again one per transaction: the refused one
// is marked failed with the server's reason and the others still go. When the server cannot be
// reached the round stops and the rest stays queued for the next one; a batch cut off before
// its commit leaves nothing on the server. After the queue the stand's audit events follow, in
// their order and in transactions of their own (AuditForward), unless the round stopped early.
class LabForwarder {
public:
    static constexpr int MaxBatchTests = 50;
    static constexpr int BatchBudgetMs = 2000;

    // Both connections are open and stay owned by the caller, who uses this object on their
    // thread only; `server` is a QPSQL connection on which nothing else is active meanwhile.
    LabForwarder(QSqlDatabase local, QSqlDatabase server);
    LabForwarder(const LabForwarder&) = delete;
    LabForwarder& operator=(const LabForwarder&) = delete;

    // Called after each test acknowledged by the server, with its local key.
    void setOnSent(std::function<void(qint64)> onSent) { onSent_ = std::move(onSent); }

    ForwardResult forward();

    // The server connection failed: the caller should close it and open a new one.
    bool serverLost() const { return serverLost_; }

private:
    enum class Outcome { Sent, Refused, Unreachable };
    Outcome sendBatch(const QString& stand, const QList<OutboxEntry>& batch, QString* reason);
    // Marks `batch` sent in one local transaction; false with the engine's message.
    bool markSent(const QList<OutboxEntry>& batch, ForwardResult* result);
    // Sends the audit events waiting, batch after batch, until none waits or one cannot go.
    void forwardEvents(const QString& stand, ForwardResult* result);
    // One batch of them in a server transaction of its own: false when the round must stop.
    bool sendEvents(const QString& stand, ForwardResult* result);

    QSqlDatabase local_;
    QSqlDatabase server_;
    std::function<void(qint64)> onSent_;
    bool serverLost_ = false;
};

} // namespace provixm::labarchive

Q_DECLARE_METATYPE(provixm::labarchive::ForwardResult)
