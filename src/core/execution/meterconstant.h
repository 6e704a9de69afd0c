#pragma once

namespace provixm::execution {

// The meter constant as the stand takes it, from the type's constant R (TTip.PReductRate)
// and its unit code k (TTip.PIdentReductRate, 0..7).
double MeterConstant(double reductRate, int unitCode);

} // namespace provixm::execution
