/*
 * Hands each decoded stand message to one handler and then calls notifyChanged on the session, so
 * the handlers themselves need not do it. The session's ResultKind alone picks the handler for a
 * result; the payload is not inspected here. The handlers share the one session, which carries
 * their output.
 */
#include "resultdispatcher.h"

#include "core/session/session.h"

namespace provixm::results {

using session::ResultKind;

// standError_ is both a member and a QObject child of this object. Members are destroyed before
// the QObject base, so it has left the child list before the base deletes its remaining children.
ResultDispatcher::ResultDispatcher(session::Session& session, link::LinkControl& link,
                                   session::TestControl& control, QObject* parent)
    : QObject(parent), session_(session), single_(session, control), error_(session, control),
      counter_(session, control), pulse_(session, control),
      standError_(session, control, link, this) {}

void ResultDispatcher::HandleResultMessage(const QByteArray& decodedPayload) {
    switch (session_.ResultKind()) {
    case ResultKind::Power:
    case ResultKind::ManualTelemetry:
    case ResultKind::ConverterError:
        single_.HandleSingleValue(decodedPayload);
        break;
    // For an empty payload mid(1) is empty too, and the handler drops it.
    case ResultKind::Calibrator:
        // The calibrator's reply carries a marker before its number.
        single_.HandleSingleValue(decodedPayload.mid(1));
        break;
    case ResultKind::MeterError:
        error_.HandleErrorResult(decodedPayload);
        break;
    case ResultKind::Counter:
        counter_.HandleCounterResult(decodedPayload);
        break;
    case ResultKind::Sensitivity:
        pulse_.HandleSensitivityResult(decodedPayload);
        break;
    case ResultKind::Creep:
        pulse_.HandleCreepResult(decodedPayload);
        break;
    // Leaves without notifyChanged, because no handler ran.
    default:
        return;
    }
    session_.notifyChanged();
}

void ResultDispatcher::HandleStandError(const QByteArray& decodedPayload) {
    standError_.HandleStandError(decodedPayload);
    session_.notifyChanged();
}

void ResultDispatcher::ShowStandMode(char modeByte) {
    session_.ShowStandMode(modeByte);
}

void ResultDispatcher::ClearErrorDisplay() {
    standError_.ClearErrorDisplay();
}

} // namespace provixm::results
