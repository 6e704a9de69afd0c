#pragma once

#include "core/labarchive/labforwarder.h"
#include "core/labarchive/serveraddress.h"

#include <QObject>
#include <QString>
#include <QThread>

namespace provixm::data {
class SettingsAccessor;
}

namespace provixm::labarchive {

class LabForwardWorker;

// Runs the forwarder of the stand's file in a thread of its own while the program runs: a round
// every interval and on request. The operator's thread only queues requests and receives results,
// so a verification never waits for the network.
class LabArchiveService : public QObject {
    Q_OBJECT
public:
    LabArchiveService(const QString& localFile, const ServerAddress& server, int intervalMs,
                      QObject* parent = nullptr);
    ~LabArchiveService() override;

    // The service the settings ask for, started, or nullptr when no server is set.
    static LabArchiveService* StartFromSettings(const data::SettingsAccessor& settings,
                                                const QString& localFile, QObject* parent);

    void Start();
    // Runs a round as soon as the worker is free.
    void ForwardNow();
    const ForwardResult& LastResult() const { return last_; }

signals:
    void forwarded(const provixm::labarchive::ForwardResult& result);
    void testSent(qint64 measure);

private:
    QThread thread_;
    LabForwardWorker* worker_;
    bool started_ = false;
    ForwardResult last_;
};

} // namespace provixm::labarchive
