/*
 * Turns the stand's settings into the JSON object that the simulator writes to its state file,
 * with coded values given as readable names.
 */
#include "standview.h"

#include <QJsonArray>
#include <QString>

namespace provixm::standsim {

QJsonObject StandView::toJson() const {
    static const char* const kLc[] = {"none", "L", "C"};
    static const char* const kTelemetry[] = {"low-frequency", "high-frequency", "manual"};
    static const char* const kPhases[] = {"UA", "UB", "UC", "IA", "IB", "IC"};
    QJsonArray phases;
    // Bits are active low: mask 191 has bits 0 to 5 set and gives an empty list, while 190 clears
    // bit 0 and gives "UA".
    for (int bit = 0; bit < 6; ++bit)
        if (phaseOn(bit))
            phases.append(QString::fromLatin1(kPhases[bit]));
    QJsonObject o;
    o["screen"] = QString::fromLatin1(Screen);
    o["regime"] = QString::fromLatin1(Regime);
    o["Unom"] = Unom;
    o["PercentU"] = PercentU;
    // Derived on each call: Unom 220 at 50 % gives 110.
    o["voltage"] = voltage();
    o["Inom"] = Inom;
    o["PercentI"] = PercentI;
    o["current"] = current();
    o["PhaseMask"] = PhaseMask;
    o["phases"] = phases;
    o["Km"] = Km;
    // A code outside 0..2 falls back to index 0, "none", so the table is never read out of bounds.
    o["LC"] = QString::fromLatin1(kLc[LC < 0 || LC > 2 ? 0 : LC]);
    o["Frequency"] = Frequency;
    o["ExternalSync"] = ExternalSync;
    o["TimeChoice"] = TimeChoice;
    o["TimeS"] = TimeS;
    o["MeterConstant"] = MeterConstant;
    o["EnergyWh"] = EnergyWh;
    o["telemetry"] =
        QString::fromLatin1(kTelemetry[Telemetry < 0 || Telemetry > 2 ? 0 : Telemetry]);
    o["Fictive"] = Fictive;
    o["KalibView"] = KalibView;
    o["Range"] = Range;
    o["resets"] = Resets;
    return o;
}

} // namespace provixm::standsim
