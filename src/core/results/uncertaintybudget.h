#pragma once

#include "core/data/uncertaintyinputs.h"
#include "core/session/pointuncertainty.h"

#include <optional>

namespace provixm::data {
struct TestPoint;
}
namespace provixm::session {
class Session;
struct PointRecord;
} // namespace provixm::session

namespace provixm::results {

// The uncertainty of a meter's error at one error point (all figures in % of the error):
//   reference meter   u_ref = class · k(PF) / √3       (maximum permissible error, rectangular)
//   display step      u_res = step / (2 · √3)          (resolution, rectangular)
//   repeatability     u_A   = s / √n                   (s over n − 1; one value: a stated minimum)
//   voltage           u_U   = c_U · δU / √3            (c_U from the meter's class, see below)
//   current           u_I   = c_I · δI / √3
//   combined          u_c   = √(u_ref² + u_res² + u_A² + u_U² + u_I²),  expanded U = 2 · u_c.
class UncertaintyBudget {
public:
    static constexpr double CoverageFactor = 2;

    // k(PF): the reference meter's maximum permissible error grows below power factor 1 as
    // IEC 62053-22 lets it grow for class 0.2S (0.2 % → 0.3 % at 0.5L and 0.8C): 1 at |PF| = 1,
    // 1.5 for 0.5 ≤ |PF| < 1, 2 below 0.5.
    static double ReferenceFactor(double powerFactor);

    // c_U, %/%: the limit of the error's variation for a ±10 % voltage change of IEC 62053-21/22
    // (class 0.2: 0.1 / 0.2; 0.5: 0.2 / 0.4; 1: 0.7 / 1.0; 2: 1.0 / 1.5 at PF 1 / PF 0.5), per %.
    // None for a class the table does not hold: the type's data then give no voltage influence.
    static std::optional<double> VoltageSensitivity(double meterClass, double powerFactor);

    // The budget of `count` values whose standard deviation over n is `skoOverN`.
    static session::PointUncertainty Compute(const data::UncertaintyInputs& inputs,
                                             double powerFactor, double meterClass, int count,
                                             double skoOverN);

    // The budget of channel 1..3 of an error point's record with the session's inputs and meter
    // type; a channel without values has none.
    static void Update(const session::Session& session, const data::TestPoint& point,
                       session::PointRecord& record, int channel);
};

} // namespace provixm::results
