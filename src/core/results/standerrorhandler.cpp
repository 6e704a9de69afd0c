/*
 * Turns an error text from the stand into a code and a channel, shows them, and carries out the
 * reaction tied to the code. The order matters: the link is marked and the signal emitted before
 * the reaction, which may stop the test or move it to another point. The failed channel is also
 * recorded first, since the reaction to codes 7 and 8 reads those marks. A single-shot timer ends
 * the overload pause started by codes 10 and 11.
 */
#include "standerrorhandler.h"

#include "core/link/linkcontrol.h"
#include "core/link/standerrortexts.h"
#include "core/results/resultsteps.h"
#include "core/session/session.h"
#include "core/session/testcontrol.h"

namespace provixm::results {

using session::WorkingMode;

namespace {

constexpr int kOverloadPauseMs = 5000;

} // namespace

StandErrorHandler::StandErrorHandler(session::Session& session, session::TestControl& control,
                                     link::LinkControl& link, QObject* parent)
    : QObject(parent), session_(session), control_(control), link_(link) {
    // Fires once per pause and gives the test window back. Until then Pausing() reports true.
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, [this] { session_.TFTest.SetEnabled(true); });
}

int StandErrorHandler::ErrorCode(const QByteArray& text) {
    // "ERR1" must not claim "ERR12": the two-digit codes first.
    for (int code = 10; code <= 18; ++code)
        if (text.contains("ERR" + QByteArray::number(code)))
            return code;
    for (int code = 1; code <= 9; ++code)
        if (text.contains("ERR" + QByteArray::number(code)))
            return code;
    return 0;
}

int StandErrorHandler::ErrorChannel(const QByteArray& text) {
    if (text.contains("C1"))
        return 1;
    if (text.contains("C2"))
        return 2;
    if (text.contains("C3"))
        return 3;
    return 0;
}

// A text without a known code returns before anything is marked, signalled or shown.
void StandErrorHandler::HandleStandError(const QByteArray& text) {
    session::Session& s = session_;
    const int channel = ErrorChannel(text);
    const int code = ErrorCode(text);
    if (code == 0)
        return;
    link_.setErrorPending();
    emit standError(code, channel);
    s.PError.SetText(link::StandErrorTexts(code));
    // Channel 0 means that the text named no channel. The index channel - 1 relies on inUse
    // answering no for it.
    if (s.Stend.inUse(channel)) {
        s.GridTest.SetText(channel - 1, 1, QStringLiteral("Err%1").arg(code));
        s.ChannelError[channel - 1] = true;
    }
    React(code, channel);
}

// Only the status text goes; the "Err" mark in the grid and the ChannelError flag stay.
void StandErrorHandler::ClearErrorDisplay() {
    session_.PError.SetText(QString());
}

// The message appears whether or not there was a test to stop. The stop comes first, so it does
// not wait for the message.
void StandErrorHandler::StopWith(const QString& message) {
    if (session_.AStop.Enabled())
        control_.AStopExecute();
    session_.ui().showMessage(message);
}

// Codes 3, 4, 14 and 16 have no case: they are shown and signalled, but nothing else follows.
void StandErrorHandler::React(int code, int channel) {
    session::Session& s = session_;
    switch (code) {
    case 1:
    case 2:
    case 9:
        StopWith(
            QStringLiteral("Проверьте уровни сигналов тока и напряжения на выходе источника."));
        break;
    case 5:
        StopWith(QStringLiteral("Неверный ввод постоянной счетчика. Измените значение постоянной и "
                                "запустите тест повторно."));
        break;
    case 6:
        if (s.RBMeasureCH.Checked())
            link_.ResetStand();
        break;
    case 7:
    case 8: {
        // Outside automatic verification there is no program to advance, so the failure is only
        // displayed.
        if (!s.Stend.inUse(channel) || s.WorkingMode() != WorkingMode::AutoVerification)
            break;
        // The point is over when every meter in use has failed at it.
        bool allFailed = true;
        // Places not in use are skipped. With meters at 1 and 3, an error on 1 leaves the point
        // running because channel 3 has no mark; a later error on 3 advances it.
        for (int c = 1; c <= 3; ++c)
            if (s.Stend.inUse(c) && !s.ChannelError[c - 1])
                allFailed = false;
        if (allFailed)
            AdvancePoint(s, control_);
        break;
    }
    case 10:
    case 11:
        // The stand recovers from an overload: the test window ignores the operator for 5 s.
        s.TFTest.SetEnabled(false);
        // Starting a running timer restarts it, so another overload during the pause counts the
        // full time again.
        pause_.start(s.Time.ms(kOverloadPauseMs));
        break;
    // An enabled AStop means there is a test to stop; otherwise the operator is only told to press
    // the reset button.
    case 12:
        if (s.AStop.Enabled())
            StopWith(QStringLiteral(
                "Превышение предельного напряжения, заданного переключателем \"Uпред,В\"."));
        else
            s.ui().showMessage(
                QStringLiteral("Нажмите кнопку \"Сброс\" на задней панели прибора."));
        break;
    case 13:
        StopWith(QStringLiteral("Включите правильную комбинацию фаз и запустите тест повторно."));
        break;
    // The operator's answer goes back over the link, "0" for yes and "=" for no; the test is not
    // stopped here.
    case 15:
        if (s.ui().askYesNo(QStringLiteral("Изменить предел регулирования?"),
                            QStringLiteral("Выход за допустимые пределы регулирования"),
                            session::MessageIcon::Error))
            link_.Transmit("0");
        else
            link_.Transmit("=");
        break;
    // Silent when AStop is disabled, unlike code 18, whose message appears in either case.
    case 17:
        if (s.AStop.Enabled())
            StopWith(QStringLiteral("При выборе схемы включения включен режим \"3Ф3ПНТ\" и "
                                    "\"АКТ\" недопустимая комбинация."));
        break;
    case 18:
        StopWith(QStringLiteral("В режиме \"РЕАКТ\", \"3Ф3ПНТ\" значение фазного напряжения не "
                                "должно превышать 70В."));
        break;
    default:
        break;
    }
}

} // namespace provixm::results
