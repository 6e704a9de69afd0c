#include "reports/groupbuilder.h"

#include "data/testbuf.h"
#include "reports/reportschema.h"
#include "reports/reporttexts.h"

namespace provixm::reports {

using data::PointKind;

namespace {

constexpr long double kMarker = session::PointRecord::kNotMeasured;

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

    std::array<bool, 3> passed{true, true, true};
    for (const data::TestPoint& p : input.Points) {
        const session::PointRecord* record = input.Record(p.PNumPoint1);
        if (p.PMode == PointKind::WarmUp || !record || !record->PointDone)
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
            const int c = n - 1;
            const long double mean = record->MeanResult[c];
            const double e = double(mean);
            const int state = record->CountResult[c];
            QString average;
            QString sko;
            bool fails = false;
            switch (p.PMode) {
            case PointKind::Error:
                if (mean == kMarker)
                    continue;
                average = Fixed3(e);
                sko = Fixed3(double(record->SkoResult[c]));
                fails = e > p.PMeasureMax || e < p.PMeasureMin;
                break;
            case PointKind::CountingDevice:
                if (mean == kMarker)
                    continue;
                fails = e > p.PMeasureMax || e < p.PMeasureMin;
                average = fails ? QStringLiteral("Не годен") : QStringLiteral("Годен");
                break;
            case PointKind::Sensitivity:
                average = sko = state == 3 ? QStringLiteral("есть") : QStringLiteral("нет");
                fails = state != 3;
                break;
            case PointKind::Creep:
                average = sko = state >= 2 ? QStringLiteral("есть") : QStringLiteral("нет");
                fails = state >= 2;
                break;
            default:
                continue;
            }
            group.setValue(g, Numbered("MeasureAverage", n), average);
            if (!sko.isEmpty())
                group.setValue(g, Numbered("MeasureSKO", n), sko);
            if (fails)
                passed[c] = false;
        }
    }

    // The verdict needs a value at the last point of the program.
    const session::PointRecord* last =
        input.Points.isEmpty() ? nullptr : input.Record(input.Points.last().PNumPoint1);
    for (int n = 1; n <= 3; ++n) {
        if (!input.Checked(n) || !last || last->MeanResult[n - 1] == kMarker)
            continue;
        numbers.setValue(nr, Numbered("PResult", n),
                         passed[n - 1] ? QStringLiteral("Годен") : QStringLiteral("Не годен"));
    }
    data.add(numbers);
    data.add(group);
}

} // namespace provixm::reports
