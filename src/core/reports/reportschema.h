#pragma once

#include "core/reports/reportdataset.h"

namespace provixm::reports {

// The report datasets that protocol templates use, empty, with their fields, aliases, hidden
// flags, display formats and master-detail links. The builders fill their rows.
class ReportSchema {
public:
    // Automatic and adjustment tests: "Тип", "Параметры" under it (PSecIndex = its PIndex),
    // "Результаты" under "Параметры" (PSecIndex = the channel).
    static ReportDataset Tip();
    static ReportDataset Parameters();
    static ReportDataset Results();
    // Group protocols: "Номера" and "Групповой".
    static ReportDataset Numbers();
    static ReportDataset Group();
    // Manual mode: "Тип(Ручной)", "Номер1".."Номер3", "Канал1".."Канал3" (channel 1..3).
    static ReportDataset TipManual();
    static ReportDataset Position(int channel);
    static ReportDataset Channel(int channel);
    // "Данные для протокола", the row of TProtocol.
    static ReportDataset ProtocolData();
    // "Прерывания": when an automatic test was cut off and when it was continued; no row for a
    // test run in one go.
    static ReportDataset Resumptions();
    // "Эталоны": the reference standards the test was measured with, one row each.
    static ReportDataset References();
    // "Неопределенность": one row naming the decision rule and coverage factor the test was
    // judged by. Templates show the uncertainty inside its section, so datasets without it
    // (manual tests, tests archived before) print as they always did.
    static ReportDataset Uncertainty();
    // "Кривая погрешности" under "Параметры" (PSecIndex = the channel): one row per place with
    // a measured error point, its field "Рисунок" the picture source of the place's error curve
    // (an <img> src that the protocol renderer draws).
    static ReportDataset Curves();
};

} // namespace provixm::reports
