#pragma once

#include "core/session/tstend.h"

#include <QString>
#include <array>

namespace provixm::data {

class Dataset;

// One TTip row: a meter type.
struct TipRecord {
    int PIndex = 0;
    QString PTip;
    QString PIdentificator;
    QString PMaker;
    double PClassT = 0;
    double PUnom = 0;
    double PInom = 0;
    double PReductRate = 0;
    int PIdentReductRate = 0;
    int PPhase = 0;
    int PEnergy = 0;
    double PCenaDel = 0;
    double PImax = 0;
    int PInstrument = 0;
    int PDiapason = 0;

    // Null fields read as 0 or empty text.
    static TipRecord FromDataset(const Dataset& tip, int row);
};

// The stand record of a working mode: the meter type's fields and the places in use.
session::TStend stendFromTipRecord(const TipRecord& tip, const std::array<bool, 3>& channelInUse);

} // namespace provixm::data
