#include "stopsequence.h"

#include "core/link/linkcontrol.h"
#include "core/session/session.h"

#include <array>

namespace provixm::execution {

namespace {
constexpr int kStopWaitMs = 5000;
// Each byte of an immediate transmission is followed by 20 ms: the wait begins after them.
constexpr int kPaceMs = 20;
} // namespace

StopSequence::StopSequence(session::Session& session, link::LinkControl& link, QObject* parent)
    : QObject(parent), session_(session), link_(link) {
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, &StopSequence::Finish);
}

void StopSequence::Start() {
    if (Running())
        return;
    const std::array<QByteArray, 3> commands{"@=", "=", "1="};
    int bytes = 0;
    for (const QByteArray& c : commands) {
        link_.Transmit(c);
        bytes += int(c.size());
    }
    wait_.start(session_.Time.ms(kStopWaitMs + kPaceMs * bytes));
}

void StopSequence::Finish() {
    link_.Transmit(">");
    emit finished();
}

} // namespace provixm::execution
