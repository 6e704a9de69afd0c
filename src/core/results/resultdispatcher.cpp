#include "resultdispatcher.h"

#include "session/session.h"

namespace provixm::results {

ResultDispatcher::ResultDispatcher(session::Session& session, session::LinkControl& link,
                                   session::TestControl& control, QObject* parent)
    : QObject(parent), session_(session), single_(session, control), error_(session, control),
      counter_(session, control), pulse_(session, control),
      standError_(session, control, link, this) {}

void ResultDispatcher::HandleResultMessage(const QByteArray& decodedPayload) {
    switch (session_.ResultKind) {
    case 1:
    case 3:
    case 6:
        single_.HandleSingleValue(decodedPayload);
        break;
    case 7:
        // The calibrator's reply carries a marker before its number.
        single_.HandleSingleValue(decodedPayload.mid(1));
        break;
    case 2:
        error_.HandleErrorResult(decodedPayload);
        break;
    case 8:
        counter_.HandleCounterResult(decodedPayload);
        break;
    case 4:
        pulse_.HandleSensitivityResult(decodedPayload);
        break;
    case 5:
        pulse_.HandleCreepResult(decodedPayload);
        break;
    default:
        return;
    }
    session_.NotifyChanged();
}

void ResultDispatcher::HandleStandError(const QByteArray& decodedPayload) {
    standError_.HandleStandError(decodedPayload);
    session_.NotifyChanged();
}

void ResultDispatcher::ShowStandMode(char modeByte) {
    session_.ShowStandMode(modeByte);
}

void ResultDispatcher::ClearErrorDisplay() {
    standError_.ClearErrorDisplay();
}

} // namespace provixm::results
