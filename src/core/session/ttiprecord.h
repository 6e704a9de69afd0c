#pragma once

#include <QString>

namespace provixm::session {

// The fields of the chosen TTip row (the meter type) that a working mode copies into Stend.
struct TTipRecord {
    int PIndex = 0;
    QString PTip;
    QString PIdentificator;
    QString PMaker;
    double PClassT = 0;
    double PUnom = 0;
    double PInom = 0;
    double PReductRate = 0;
    int PIdentReductRate = 0;
    double PCenaDel = 0;
    double PImax = 0;
    int PDiapason = 0;
    int PInstrument = 1;
};

} // namespace provixm::session
