#pragma once

#include "core/reports/reportdata.h"

#include <QString>

namespace provixm::reports {

// "Кривая погрешности": each place's error curve as a picture source for a protocol's <img>
// (`errorcurve:` and the curve as text); the protocol renderer draws the picture when it lays
// the protocol out or writes it to a file.
class ErrorCurveData {
public:
    static inline const QString Scheme = QStringLiteral("errorcurve:");

    // Built from "Тип", "Параметры" and "Результаты" of `data`: a row per "Параметры" row whose
    // place has a measured error point.
    static ReportDataset Dataset(const ReportData& data);
    // Adds (or replaces) the dataset when `data` holds "Результаты".
    static void Add(ReportData& data);
};

} // namespace provixm::reports
