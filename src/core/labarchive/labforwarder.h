#pragma once

#include "labarchive/laboutbox.h"

#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QSqlQuery;

namespace provixm::labarchive {

// What one forwarding round did.
struct ForwardResult {
    int sent = 0;   // acknowledged by the server in this round (also those found there already)
    int failed = 0; // refused by the server in this round, kept with their reason
    int queued = 0; // still waiting after the round
    QString error;  // why the round stopped early (server unreachable, login refused); empty
                    // when it went through the whole queue
};

// Sends the queued tests of one stand's file to the laboratory archive, in queue order, each test
// with its places and results in one server transaction. A test that is already on the server
// (same stand identity and local key) is only marked sent, so a repeat after a lost
// acknowledgement changes nothing there. A test the server refuses for its data is marked failed
// with the server's reason and the others still go; when the server cannot be reached the round
// stops and the rest stays queued for the next one.
class LabForwarder {
public:
    // Both connections are open and stay owned by the caller, who uses this object on their
    // thread only.
    LabForwarder(QSqlDatabase local, QSqlDatabase server);
    ~LabForwarder();
    LabForwarder(const LabForwarder&) = delete;
    LabForwarder& operator=(const LabForwarder&) = delete;

    // Called after each test acknowledged by the server, with its local key.
    void setOnSent(std::function<void(qint64)> onSent) { onSent_ = std::move(onSent); }

    ForwardResult Forward();

    // The server connection failed: the caller should close it and open a new one.
    bool serverLost() const { return serverLost_; }

private:
    enum class Outcome { Sent, Refused, Unreachable };
    Outcome ForwardOne(const QString& stand, const OutboxEntry& entry, QString* reason);
    void WriteTest(const QString& stand, const OutboxEntry& entry);
    QSqlQuery& Statement(const QString& sql);

    QSqlDatabase local_;
    QSqlDatabase server_;
    std::function<void(qint64)> onSent_;
    std::map<QString, std::unique_ptr<QSqlQuery>> statements_;
    bool serverLost_ = false;
};

} // namespace provixm::labarchive

Q_DECLARE_METATYPE(provixm::labarchive::ForwardResult)
