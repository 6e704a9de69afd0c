#pragma once

#include <QString>

namespace provixm::reports {

// One column of a report dataset. Templates name it by its alias; hidden fields carry keys and
// codes and are never offered to a template.
struct ReportField {
    QString name;  // the column's own name (PIndex, PMeasure, ...)
    QString alias; // the name a template uses ("Номер точки")
    bool hidden = false;
    QString format; // display format: "0.###" for numbers, a date pattern for date-times; empty:
                    // general
};

} // namespace provixm::reports
