/*
 * Turns a stand error code into its Russian status text by a range check and a lookup in a
 * constant table.
 */
#include "standerrortexts.h"

#include <array>

namespace provixm::link {

namespace {

// Indexed by code - 1. Texts 8/9 and 13/17 repeat the same words under different numbers.
constexpr std::array<const char*, 18> kTexts = {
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

} // namespace

QString StandErrorTexts(int code) {
    // std::array's operator[] does no range check, so 0, negative codes and 19 upward must leave
    // here, with a null QString.
    if (code < 1 || code > int(kTexts.size()))
        return {};
    // Code 1 reads kTexts[0] and code 18 reads kTexts[17]. The Cyrillic literals are decoded as
    // UTF-8, so the table must stay in that encoding.
    return QString::fromUtf8(kTexts[code - 1]);
}

} // namespace provixm::link
