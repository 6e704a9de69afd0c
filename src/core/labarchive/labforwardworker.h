#pragma once

#include "core/labarchive/labforwarder.h"
#include "core/labarchive/serveraddress.h"

#include <QObject>
#include <QString>
#include <memory>

class QTimer;

namespace provixm::labarchive {

// The forwarder's side of the worker thread: it owns its own connections to the stand's file and
// to the server, both made and used on that thread only, and runs a round on every tick of its
// timer and on request. A blocking connect or a slow server holds this thread, never the
// operator's.
class LabForwardWorker : public QObject {
    Q_OBJECT
public:
    LabForwardWorker(QString localFile, ServerAddress server, int intervalMs);
    ~LabForwardWorker() override;

public slots:
    // Starts the timer and runs the first round.
    void Start();
    void Round();

signals:
    void roundDone(const provixm::labarchive::ForwardResult& result);
    void testSent(qint64 measure);

private:
    bool OpenLocal(QString* error);
    bool OpenServer(QString* error);
    void CloseServer();

    QString localFile_;
    ServerAddress server_;
    int intervalMs_;
    QTimer* timer_ = nullptr;
    QString localName_;
    QString serverName_;
    bool localOpen_ = false;
    bool serverOpen_ = false;
    std::unique_ptr<LabForwarder> forwarder_;
};

} // namespace provixm::labarchive
