#include "stopsignals.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <windows.h>

namespace provixm::execution {

namespace {

QPointer<QObject> target;
std::function<void()> stopHandler;

// The console runs this on a thread of its own: the handler is queued to the event loop.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (target)
            QMetaObject::invokeMethod(
                target, [] { stopHandler(); }, Qt::QueuedConnection);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

std::vector<int> StopSignalNumbers() {
    return {};
}

bool WatchStopSignals(QObject* context, std::function<void()> handler) {
    target = context;
    stopHandler = std::move(handler);
    return SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

} // namespace provixm::execution
