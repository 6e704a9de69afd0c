/*
 * Derives the error-test kind from the session's regime buttons; RBMeasureCH is asked first and
 * wins over RBMeasureP.
 */
#include "core/reports/regimemeasurekind.h"

#include "core/session/session.h"

namespace provixm::reports {

MeasureKind MeasureKindOf(const session::Session& session) {
    if (session.RBMeasureCH.Checked())
        return MeasureKind::MeterError;
    if (session.RBMeasureP.Checked())
        return MeasureKind::ConverterError;
    return MeasureKind::None;
}

} // namespace provixm::reports
