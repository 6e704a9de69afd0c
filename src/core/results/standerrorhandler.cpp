#include "standerrorhandler.h"

#include "results/resultsteps.h"
#include "session/linkcontrol.h"
#include "session/session.h"
#include "session/testcontrol.h"

#include <array>

namespace provixm::results {

namespace {

const std::array<const char*, 19> kErrorTexts{
    "",
    "  Err1 - Нет сигнала синхронизации",
    "  Err2 - Малая мощность для измерения погрешности",
    "",
    "  Err4 - Период частоты счетчика превышает 30 минут",
    "  Err5 - Неверный ввод константы счетчика",
    "  Err6 - Нет сигнала от образцового счетчика",
    "  Err7 - Погрешность > 1000%",
    "  Err8 - Нет сигнала от поверяемого счетчика",
    "  Err9 - Нет сигнала от поверяемого счетчика",
    "  Err10 - Перегрузка по току. Подождите",
    "  Err11 - Перегрузка по напряжению. Подождите",
    "  Err12 - Превышение предельного напряжения",
    "  Err13 - Недопустимая комбинация включения фаз",
    "  Err14 - Превышение максимального значения тока",
    "  Err15 - Выход за пределы регулирования U и I",
    "  Err16 - Неизвестная ошибка или ошибка передачи",
    "  Err17 - Недопустимая комбинация включения фаз",
    "  Err18 - Номинальное напряжений больше 70В",
};

constexpr int kOverloadPauseMs = 5000;

} // namespace

StandErrorHandler::StandErrorHandler(session::Session& session, session::TestControl& control,
                                     session::LinkControl& link, QObject* parent)
    : QObject(parent), session_(session), control_(control), link_(link) {
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, [this] { session_.TFTest.SetEnabled(true); });
}

QString StandErrorHandler::StandErrorText(int code) {
    if (code < 1 || code > 18)
        return {};
    return QString::fromUtf8(kErrorTexts[code]);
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

void StandErrorHandler::HandleStandError(const QByteArray& text) {
    session::Session& s = session_;
    const int channel = ErrorChannel(text);
    const int code = ErrorCode(text);
    if (code == 0)
        return;
    link_.SetErrorPending();
    s.PError.SetText(StandErrorText(code));
    if (s.Stend.inUse(channel)) {
        s.GridTest.SetText(channel - 1, 1, QStringLiteral("Err%1").arg(code));
        s.ChannelError[channel - 1] = true;
    }
    React(code, channel);
}

void StandErrorHandler::ClearErrorDisplay() {
    session_.PError.SetText(QString());
}

void StandErrorHandler::StopWith(const QString& message) {
    if (session_.AStop.Enabled())
        control_.AStopExecute();
    session_.ui().showMessage(message);
}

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
        if (!s.Stend.inUse(channel) || s.WorkingMode != 2)
            break;
        // The point is over when every meter in use has failed at it.
        bool allFailed = true;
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
        pause_.start(s.Time.ms(kOverloadPauseMs));
        break;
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
    case 15:
        if (s.ui().askYesNo(QStringLiteral("Изменить предел регулирования?"),
                            QStringLiteral("Выход за допустимые пределы регулирования")))
            link_.Transmit("0");
        else
            link_.Transmit("=");
        break;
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
