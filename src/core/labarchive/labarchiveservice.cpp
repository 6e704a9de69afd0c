/*
 * Owns a thread and the worker living on it. Start launches the thread and queues the worker's own
 * start, ForwardNow queues an extra round, and the worker's signals bring results back to the
 * service's thread.
 */
#include "core/labarchive/labarchiveservice.h"

#include "core/labarchive/labarchivesettings.h"
#include "core/labarchive/labforwardworker.h"

namespace provixm::labarchive {

LabArchiveService::LabArchiveService(const QString& localFile, const ServerAddress& server,
                                     int intervalMs, QObject* parent)
    : QObject(parent), worker_(new LabForwardWorker(localFile, server, intervalMs)) {
    // Results cross threads in queued signals, which need the type registered to copy them.
    qRegisterMetaType<ForwardResult>();
    thread_.setObjectName(QStringLiteral("labarchive"));
    worker_->moveToThread(&thread_);
    // The worker closes its connections on its own thread as the thread ends.
    connect(&thread_, &QThread::finished, worker_, &QObject::deleteLater);
    // With `this` as context the lambda runs on the service's thread, so last_ needs no lock.
    connect(worker_, &LabForwardWorker::roundDone, this, [this](const ForwardResult& r) {
        last_ = r;
        emit forwarded(r);
    });
    connect(worker_, &LabForwardWorker::testSent, this, &LabArchiveService::testSent);
}

LabArchiveService::~LabArchiveService() {
    // A thread that never ran never emits finished, so the deferred deletion would not happen.
    if (!started_) {
        delete worker_;
        return;
    }
    thread_.quit();
    // quit takes effect after the current round; a QThread must not be destroyed while running.
    thread_.wait();
}

LabArchiveService* LabArchiveService::StartFromSettings(const data::SettingsAccessor& settings,
                                                        const QString& localFile, QObject* parent) {
    const ServerAddress server = LabArchiveSettings::Server(settings);
    if (server.isEmpty())
        return nullptr;
    // Seconds become milliseconds: 30 gives 30000.
    auto* service = new LabArchiveService(localFile, server,
                                          LabArchiveSettings::IntervalSec(settings) * 1000, parent);
    service->Start();
    return service;
}

void LabArchiveService::Start() {
    // The lowest priority: forwarding takes the processor only when the operator's thread and
    // the stand link leave it idle.
    if (!started_)
        thread_.start(QThread::IdlePriority);
    started_ = true;
    QMetaObject::invokeMethod(worker_, &LabForwardWorker::Start, Qt::QueuedConnection);
}

void LabArchiveService::ForwardNow() {
    QMetaObject::invokeMethod(worker_, &LabForwardWorker::Round, Qt::QueuedConnection);
}

} // namespace provixm::labarchive
