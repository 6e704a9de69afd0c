#pragma once

#include "core/results/counterresulthandler.h"
#include "core/results/errorresulthandler.h"
#include "core/results/pulsetesthandler.h"
#include "core/results/singlevaluehandler.h"
#include "core/results/standerrorhandler.h"

#include <QByteArray>
#include <QObject>

namespace provixm::link {
class LinkControl;
}
namespace provixm::session {
class Session;
class TestControl;
} // namespace provixm::session

namespace provixm::results {

// Takes the stand link's decoded type-8 results, errors and mode byte and hands each to its
// handler: results by the session's ResultKind, errors to the error reactions.
class ResultDispatcher : public QObject {
    Q_OBJECT
public:
    ResultDispatcher(session::Session& session, link::LinkControl& link,
                     session::TestControl& control, QObject* parent = nullptr);

    SingleValueHandler& SingleValue() { return single_; }
    ErrorResultHandler& ErrorResult() { return error_; }
    CounterResultHandler& CounterResult() { return counter_; }
    PulseTestHandler& PulseTest() { return pulse_; }
    StandErrorHandler& StandError() { return standError_; }

public slots:
    // A result message (the link passes it only while a test runs or in manual mode).
    void HandleResultMessage(const QByteArray& decodedPayload);
    // A type-8 message with "ERR" and without "CC".
    void HandleStandError(const QByteArray& decodedPayload);
    // The first byte of a type-12 message.
    void ShowStandMode(char modeByte);
    // The error display timer ran out.
    void ClearErrorDisplay();

private:
    session::Session& session_;
    SingleValueHandler single_;
    ErrorResultHandler error_;
    CounterResultHandler counter_;
    PulseTestHandler pulse_;
    StandErrorHandler standError_;
};

} // namespace provixm::results
