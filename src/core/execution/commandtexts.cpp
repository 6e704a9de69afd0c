/*
 * Builds the texts of single stand commands from a point's parameters and, for the power factor,
 * from the recorded stand state. Nothing is sent or changed here. The current and percent texts
 * belong together, because both switch to the 10 A base at the same threshold.
 */
#include "commandtexts.h"

#include "core/link/conversions.h"

#include <cmath>

namespace provixm::execution {

using link::FloatToStand;
using link::GeneralText;
using link::MoveMinusToEnd;

QByteArray PhaseCommand(std::uint8_t mask) {
    return QByteArray(1, char(mask));
}

QByteArray CurrentText(const PointParameters& p) {
    return p.PercentI > 200 ? GeneralText(10) : GeneralText(p.Inom);
}

QByteArray PercentText(const PointParameters& p) {
    // Rebasing keeps the absolute current: 1 A at 300 % is 3 A, given as 30 % of 10 A. Exactly 200
    // % still uses the nominal current.
    return p.PercentI > 200 ? GeneralText(p.PercentI * p.Inom / 10) : GeneralText(p.PercentI);
}

QByteArray DelayText(int seconds) {
    return QByteArray::number(seconds * 1000);
}

std::optional<QByteArray> PowerFactorText(PowerFactorVariant variant, const PointParameters& p,
                                          const StandState& ss) {
    // Both parts must match exactly, so a change of load character alone already leads to a full
    // entry.
    const bool unchanged = p.Km == ss.Km && p.LC == ss.LC;
    const bool unity = std::fabs(p.Km) == 1;
    const QByteArray km = FloatToStand(p.Km);
    switch (variant) {
    case PowerFactorVariant::K1:
        if (unchanged)
            return unity ? QByteArray("=") : QByteArray("==");
        if (unity)
            return km + "=";
        return km + (p.LC == 1 ? "=I=" : "=H=");
    case PowerFactorVariant::K2:
        if (unchanged)
            return unity ? QByteArray("=") : QByteArray("==");
        if (unity)
            return MoveMinusToEnd(km) + "=";
        return MoveMinusToEnd(km) + (p.LC == 1 ? "=I=" : "=H=");
    case PowerFactorVariant::K3:
        // Only a signed 1 counts as unity here: -1 takes the load-character forms.
        if (unchanged)
            return p.Km == 1 ? QByteArray("=") : QByteArray("==");
        if (p.Km == 1)
            return QByteArray("1=");
        return km + (p.LC == 1 ? "=I=" : "=H=");
    case PowerFactorVariant::K4:
        if (unchanged)
            return std::nullopt;
        if (unity)
            return MoveMinusToEnd(km);
        // Any other factor gives this fixed text, whatever its value.
        return QByteArray("1");
    }
    return std::nullopt;
}

} // namespace provixm::execution
