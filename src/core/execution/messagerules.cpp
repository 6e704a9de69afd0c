#include "messagerules.h"

#include "core/link/cp1251.h"
#include "core/link/standlink.h"
#include "core/session/session.h"

#include <array>

namespace provixm::execution {

using data::PointKind;
using session::ResultKind;
using session::WorkingMode;

namespace {

enum class Navigation { None, Always, AdjustmentOnly };
enum class Countdown { None, WarmUp, ExtraTest };

struct ModeKey {
    QByteArray key;
    ResultKind resultKind;
    Navigation navigation;
    Countdown countdown;
};

// The reply keys that select the handler of the stand's results.
const std::array<ModeKey, 8>& modeKeys() {
    static const std::array<ModeKey, 8> keys = {{
        {"CP", ResultKind::Power, Navigation::None, Countdown::None},
        {"CE", ResultKind::MeterError, Navigation::Always, Countdown::WarmUp},
        {"SCEI", ResultKind::ManualTelemetry, Navigation::Always, Countdown::None},
        {link::cp1251("ЧC1"), ResultKind::Sensitivity, Navigation::None, Countdown::ExtraTest},
        {"CC1", ResultKind::Creep, Navigation::None, Countdown::ExtraTest},
        {link::cp1251("ПHЧ"), ResultKind::ConverterError, Navigation::Always, Countdown::None},
        {"CLB", ResultKind::Calibrator, Navigation::AdjustmentOnly, Countdown::None},
        {"EL", ResultKind::Counter, Navigation::None, Countdown::None},
    }};
    return keys;
}

} // namespace

MessageRules::MessageRules(session::Session& session, link::StandLink& link, QObject* parent)
    : QObject(parent), session_(session), link_(link) {
    using link::StandLink;
    // The link emits these in its order: the message, its result, then its acknowledgement.
    connect(&link, &StandLink::messageReceived, this,
            [this](int, const QByteArray& payload) { UpdateFlags(payload); });
    connect(&link, &StandLink::resultMessage, this, &MessageRules::PassResult);
    connect(&link, &StandLink::keyAcknowledged, this, &MessageRules::ApplyModeKey);
    connect(&link, &StandLink::linkStateReset, this, &MessageRules::ResetStandState);
    connect(&link, &StandLink::portUnavailable, this, [this] {
        session_.ui().showMessage(QStringLiteral("COM порт не доступен. Выберите другой порт"));
    });
    connect(&link, &StandLink::portLost, this, [this] {
        session_.showLineLost();
        emit lineLost();
        session_.ui().showMessage(
            QStringLiteral("Связь с установкой потеряна. COM порт не доступен. Выберите другой порт"));
    });
    connect(&link, &StandLink::sourceSilent, this,
            [this] { session_.ui().showMessage(QStringLiteral("Источник не отвечает !")); });
    // In a counting device test the operator reads the registers: "=" is not asked again.
    link.setRerequestHeld(
        [this] { return session_.currentRowMode() == PointKind::CountingDevice; });
}

void MessageRules::UpdateFlags(const QByteArray& payload) {
    if (payload.contains("SCEI"))
        session_.setSceiActive(true);
    else if (payload.contains("CEI"))
        session_.setSceiActive(false);
    if (payload.contains("SIS"))
        session_.setSpsMode(false);
    else if (payload.contains("SPS"))
        session_.setSpsMode(true);
}

void MessageRules::PassResult(const QByteArray& payload) {
    if (!session_.testRunning() && session_.WorkingMode() != WorkingMode::Manual)
        return;
    // A stand quicker than the program goes on measuring at the old settings while a point's
    // steps are still going out: such a value belongs to no point. Only an idle link (every step
    // sent and answered, no pause running) lets results through, or the message that answers
    // the last step.
    if (!link_.isIdle() && !link_.answersLastCommand(payload))
        return;
    emit resultReceived(payload);
}

void MessageRules::ApplyModeKey(const QByteArray& key) {
    for (const ModeKey& m : modeKeys()) {
        if (m.key != key)
            continue;
        session_.setResultKind(m.resultKind);
        const WorkingMode mode = session_.WorkingMode();
        if (mode == WorkingMode::Manual)
            emit goEnableRequested();
        else if (m.navigation == Navigation::Always ||
                 (m.navigation == Navigation::AdjustmentOnly && mode == WorkingMode::Adjustment))
            emit navigationUpdateRequested();
        if (m.countdown == Countdown::WarmUp && session_.CurrentPointMode() == PointKind::WarmUp)
            emit countdownRequested(session_.warmUpSeconds());
        if (m.countdown == Countdown::ExtraTest) {
            session_.setExtraTestFinished(false);
            emit countdownRequested(session_.StandState.TimeS * 60);
        }
        return;
    }
}

void MessageRules::ResetStandState() {
    session_.StandState.setUnknown();
    session_.setSpsMode(false);
}

} // namespace provixm::execution
