#pragma once

#include "core/data/tiprecord.h"

#include <QString>
#include <array>

namespace provixm::session {

// The chosen meter type and the places in use, copied when a working mode starts.
struct TStend {
    std::array<bool, 3> ChannelInUse{};  // places 1..3 at indexes 0..2
    QString TypeName;                    // PTip
    int TypeIndex = 0;                   // PIndex
    QString Identifier;                  // PIdentificator
    QString Maker;                       // PMaker
    double AccuracyClass = 0;            // PClassT
    double Unom = 0;                     // PUnom, V
    double Inom = 0;                     // PInom, A
    double ReductRate = 0;               // PReductRate
    int ReductRateUnit = 0;              // PIdentReductRate
    double DivisionValue = 0;            // PCenaDel
    double Imax = 0;                     // PImax, A
    int Diapason = 0;                    // PDiapason
    int Instrument = 1;                  // PInstrument: 1 meter, 2 converter

    // The stand record of a working mode: the meter type's fields and the places in use.
    static TStend fromTip(const data::TipRecord& tip, const std::array<bool, 3>& channelInUse);

    bool inUse(int channel) const { return channel >= 1 && channel <= 3 && ChannelInUse[channel - 1]; }
};

} // namespace provixm::session
