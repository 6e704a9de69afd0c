#pragma once

#include "core/data/tiprecord.h"

#include <QSqlDatabase>
#include <QString>

namespace provixm::catalog {

// The checks a meter type passes before it is stored: names present and within their columns,
// codes known, numbers in the ranges the main window's editors accept, a converter with an output
// range and a meter with a constant. Each check gives an empty text when the type fits, else a
// message naming the field.
class TipValidator {
public:
    static QString Check(const data::TipRecord& tip);
    // No other row of TTip (another PIndex) has the same PTip and PIdentificator; the engine's
    // message when the file cannot be read.
    static QString CheckUnique(QSqlDatabase db, const data::TipRecord& tip);
};

} // namespace provixm::catalog
