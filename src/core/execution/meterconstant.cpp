#include "meterconstant.h"

namespace provixm::execution {

namespace {

double reciprocal(double numerator, double r) {
    return r == 0 ? 0 : numerator / r;
}

} // namespace

// The stand expects pulses (revolutions) per Wh. Codes 0 and 1 (per kWh) are divided by 1000
// and code 2 (kWh per pulse) is 1000 / R, as the stand has always been given them. The other
// codes take the same unit on the manual and the program path:
//   3 "об/Вт*час", 4 "имп/Вт*час": already per Wh, R unchanged;
//   5 "кВт*час/об": kWh per revolution like code 2, 1000 / R;
//   6 "Вт*час/об", 7 "Вт*час/имп": Wh per pulse, 1 / R.
// A constant of 0 cannot be inverted and is sent as 0; an unknown code is read as per kWh.
double MeterConstant(double reductRate, int unitCode) {
    switch (unitCode) {
    case 2:
    case 5:
        return reciprocal(1000, reductRate);
    case 3:
    case 4:
        return reductRate;
    case 6:
    case 7:
        return reciprocal(1, reductRate);
    default:
        return reductRate / 1000;
    }
}

} // namespace provixm::execution
