/*
 * Turns the error curve of each place listed in "Параметры" into a dataset row that a protocol can
 * show as a picture. Add computes the dataset from the same ReportData it then stores it in.
 */
#include "core/reports/errorcurvedata.h"

#include "core/reports/errorcurvebuilder.h"
#include "core/reports/reportschema.h"

namespace provixm::reports {

ReportDataset ErrorCurveData::Dataset(const ReportData& data) {
    ReportDataset d = ReportSchema::Curves();
    const ReportDataset* places = data.find(QStringLiteral("Параметры"));
    if (!places)
        return d;
    for (int p = 0; p < places->rowCount(); ++p) {
        const int place = places->value(p, QStringLiteral("PIndex")).toInt();
        const ErrorCurve curve = ErrorCurveBuilder::FromDatasets(data, place);
        // A place without a curve gets no row, so `r` can fall behind `p`; PSecIndex is what ties
        // a curve to its place.
        if (curve.isEmpty())
            continue;
        const int r = d.appendRow();
        d.setValue(r, QStringLiteral("PSecIndex"), place);
        d.setValue(r, QStringLiteral("PCurve"), Scheme + curve.toText());
        d.setValue(r, QStringLiteral("PCurrentBase"),
                   curve.base == ErrorCurve::CurrentBase::In ? QStringLiteral("In")
                                                             : QStringLiteral("Ib"));
    }
    return d;
}

void ErrorCurveData::Add(ReportData& data) {
    if (data.find(QStringLiteral("Результаты")))
        data.add(Dataset(data));
}

} // namespace provixm::reports
