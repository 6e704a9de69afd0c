#include "core/reports/groupbuilder.h"

#include "core/data/testbuf.h"
#include "core/reports/reportschema.h"
#include "core/reports/reporttexts.h"
#include "core/results/verdict.h"

namespace provixm::reports {

using data::PointKind;

namespace {

constexpr results::VerdictRules kRules = results::VerdictRules::Group;

QString ModeLetter(PointKind mode) {
    switch (mode) {
    case PointKind::Error:
        return QStringLiteral("п");
    case PointKind::Sensitivity:
        return QStringLiteral("ч");
    case PointKind::Creep:
        return QStringLiteral("с");
    case PointKind::CountingDevice:
        return QStringLiteral("су");
    default:
        return {};
    }
}

QString Numbered(const char* name, int channel) {
    return QString::fromLatin1(name) + QString::number(channel);
}

} // namespace

void GroupBuilder::BuildGroupData(const ReportInput& input, ReportData& data) {
    ReportDataset numbers = ReportSchema::Numbers();
    ReportDataset group = ReportSchema::Group();
    const int nr = numbers.appendRow();
    for (int n = 1; n <= 3; ++n)
        numbers.setValue(nr, Numbered("PNum", n),
                         input.Checked(n) ? input.Number(n) : QStringLiteral("-"));

    for (const data::TestPoint& p : input.Points) {
        const session::PointRecord* record = input.Record(p.PNumPoint1);
        if (!results::Verdict::Counts(p, record, kRules))
            continue;
        const int g = group.appendRow();
        group.setValue(g, "PIndex", g + 1);
        group.setValue(g, "NumPoint", p.PNumPoint1);
        group.setValue(g, "PersentU", double(p.PPersentU));
        group.setValue(g, "PersentI", p.PPersentI);
        if (input.Tip) {
            group.setValue(g, "U", p.PPersentU * input.Tip->PUnom / 100.0);
            group.setValue(g, "I", input.Tip->PInom * p.PPersentI / 100.0);
        }
        group.setValue(g, "KM", PowerFactorText(p.PKM, p.PLC).left(6));
        if (const auto angle = data::TestBuf::AngleFor(p.PKM, p.PLC))
            group.setValue(g, "Angle", *angle);
        group.setValue(g, "TimeS", QString::number(p.PTimeS).left(10));
        group.setValue(g, "MeasureMax", p.PMeasureMax);
        group.setValue(g, "MeasureMin", p.PMeasureMin);
        group.setValue(g, "CountMeasure", p.PCountMeasure);
        group.setValue(g, "Mode", ModeLetter(p.PMode));
        group.setValue(g, "U1", int(p.PPhaseUA));
        group.setValue(g, "U2", int(p.PPhaseUB));
        group.setValue(g, "U3", int(p.PPhaseUC));
        group.setValue(g, "I1", int(p.PPhaseIA));
        group.setValue(g, "I2", int(p.PPhaseIB));
        group.setValue(g, "I3", int(p.PPhaseIC));

        for (int n = 1; n <= 3; ++n) {
            if (!input.Selected(n))
                continue;
            const results::PointOutcome o =
                results::Verdict::JudgePoint(p, record, n, kRules, input.DecisionRule);
            if (!o.Judged)
                continue;
            QString average;
            QString sko;
            switch (p.PMode) {
            case PointKind::Error:
                average = Fixed3(o.Value);
                sko = Fixed3(double(record->SkoResult[n - 1]));
                if (const auto& u = record->Uncertainty[n - 1])
                    group.setValue(g, Numbered("MeasureU", n), Fixed3(u->Expanded));
                break;
            case PointKind::CountingDevice:
                average = results::Verdict::FitText(o.Passed);
                break;
            default:
                // Sensitivity and creep show the same word in both columns.
                average = sko = results::Verdict::PulseText(o.Pulsed, kRules);
                break;
            }
            group.setValue(g, Numbered("MeasureAverage", n), average);
            if (!sko.isEmpty())
                group.setValue(g, Numbered("MeasureSKO", n), sko);
        }
    }

    // A place's verdict needs a value at the last point of the program; its columns count only
    // when it is selected.
    for (int n = 1; n <= 3; ++n) {
        if (!input.Checked(n))
            continue;
        const results::PlaceVerdict v = results::Verdict::JudgePlace(input.Points, input.Results, n,
                                                                     kRules, input.DecisionRule);
        if (v.Total)
            numbers.setValue(nr, Numbered("PResult", n),
                             input.Selected(n) ? results::Verdict::TotalText(v)
                                               : results::Verdict::FitText(true));
    }
    data.add(numbers);
    data.add(group);
}

} // namespace provixm::reports
