/*
 * Groups the error points of one place into curve series. FromTest and FromDatasets only translate
 * their source into samples, and Build does the grouping for both, so a live test and its report
 * data follow the same rules. Build first finds the usual phase set, then assigns the samples to
 * series by label, and sorts by current last, which leaves the series themselves in program order.
 */
#include "core/reports/errorcurvebuilder.h"

#include "core/reports/reporttexts.h"

#include <QMap>
#include <algorithm>

namespace provixm::reports {

namespace {

// Stands for a mean that has not been measured; FromTest compares against it before narrowing the
// mean to double.
constexpr long double kMarker = session::PointRecord::kNotMeasured;

using Phases = std::array<bool, 3>;

// Phases A and C give " (AC)"; no phase at all gives an empty suffix.
QString PhaseSuffix(const Phases& phases) {
    QString letters;
    for (int i = 0; i < 3; ++i)
        if (phases[i])
            letters += QChar(u'A' + i);
    return letters.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(letters);
}

// The phase set most points load (the first of equally frequent ones).
Phases MainPhases(const QVector<ErrorCurveBuilder::Sample>& samples) {
    QVector<std::pair<Phases, int>> counts;
    for (const auto& s : samples) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& c) { return c.first == s.phases; });
        if (it == counts.end())
            counts.append({s.phases, 1});
        else
            ++it->second;
    }
    // Guards the dereference below, since max_element returns the end iterator for an empty list.
    if (counts.isEmpty())
        return {true, true, true};
    // max_element keeps the first of equal maxima and the counts stand in order of first
    // appearance, so a tie goes to the set the program uses first.
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
}

} // namespace

ErrorCurve::CurrentBase ErrorCurveBuilder::BaseFor(double inom, double imax) {
    // A rated current of 5 with a maximum of 10 still gives In, while 5 with 60 gives Ib. A zero
    // or negative current, as when the type data is missing, falls back to Ib.
    return inom > 0 && imax > 0 && imax <= 2 * inom ? ErrorCurve::CurrentBase::In
                                                    : ErrorCurve::CurrentBase::Ib;
}

QString ErrorCurveBuilder::Label(const QString& powerFactor) {
    QString label = powerFactor;
    label.remove(QLatin1Char(' '));
    return label;
}

ErrorCurve ErrorCurveBuilder::Build(const QVector<Sample>& samples, ErrorCurve::CurrentBase base) {
    ErrorCurve curve;
    curve.base = base;
    // Counted over all samples, including those without current that the loop then skips.
    const Phases main = MainPhases(samples);
    for (const Sample& s : samples) {
        // Written as a negation so that a NaN current is dropped as well.
        if (!(s.current > 0))
            continue;
        const QString label =
            Label(s.powerFactor) + (s.phases == main ? QString() : PhaseSuffix(s.phases));
        auto it = std::find_if(curve.series.begin(), curve.series.end(),
                               [&](const ErrorCurve::Series& c) { return c.label == label; });
        if (it == curve.series.end()) {
            curve.series.append({label, {}, {}});
            // Appending may move the storage, so the iterator is taken anew.
            it = curve.series.end() - 1;
        }
        // A sample without an error still creates its series and supplies limits, so the tolerance
        // band can be there before anything is measured.
        if (s.error)
            it->values.append({s.current, *s.error, s.uncertainty});
        // One limit pair per current: the program's first point there sets it.
        const bool known =
            std::any_of(it->limits.begin(), it->limits.end(),
                        [&](const ErrorCurve::Limit& l) { return l.current == s.current; });
        if (!known)
            it->limits.append({s.current, s.upper, s.lower});
    }
    for (ErrorCurve::Series& series : curve.series) {
        // Sorting is stable, so repeated measurements at one current stay in program order. Twelve
        // demonstration points give series "1" the currents 5, 50, 5, 50, which become 5, 5, 50,
        // 50, with just two limit entries.
        std::stable_sort(series.values.begin(), series.values.end(),
                         [](const auto& a, const auto& b) { return a.current < b.current; });
        std::stable_sort(series.limits.begin(), series.limits.end(),
                         [](const auto& a, const auto& b) { return a.current < b.current; });
    }
    return curve;
}

ErrorCurve ErrorCurveBuilder::FromTest(const QVector<data::TestPoint>& points,
                                       const session::PointResultStore& results, int place,
                                       ErrorCurve::CurrentBase base) {
    const int c = place - 1;
    QVector<Sample> samples;
    for (const data::TestPoint& p : points) {
        // A place outside 1 to 3 is caught here before it can index the result arrays, and yields
        // a curve without series.
        if (p.PMode != data::PointKind::Error || c < 0 || c > 2)
            continue;
        Sample s;
        s.current = p.PPersentI;
        s.powerFactor = PowerFactorText(p.PKM, p.PLC);
        s.phases = {p.PPhaseIA, p.PPhaseIB, p.PPhaseIC};
        s.upper = p.PMeasureMax;
        s.lower = p.PMeasureMin;
        // A point without a stored record, or with the marker as its mean, goes on with its limits
        // only.
        if (results.Contains(p.PNumPoint1)) {
            const session::PointRecord& r = results[p.PNumPoint1];
            if (r.MeanResult[c] != kMarker) {
                s.error = double(r.MeanResult[c]);
                if (r.Uncertainty[c])
                    s.uncertainty = r.Uncertainty[c]->Expanded;
            }
        }
        samples.append(s);
    }
    return Build(samples, base);
}

ErrorCurve ErrorCurveBuilder::FromDatasets(const ReportData& data, int place) {
    // Stays Ib when the type dataset is absent or has no rows.
    ErrorCurve::CurrentBase base = ErrorCurve::CurrentBase::Ib;
    if (const ReportDataset* tip = data.find(QStringLiteral("Тип")); tip && tip->rowCount() > 0)
        base = BaseFor(tip->value(0, QStringLiteral("PInom")).toDouble(),
                       tip->value(0, QStringLiteral("PImax")).toDouble());
    QVector<Sample> samples;
    if (const ReportDataset* res = data.find(QStringLiteral("Результаты"))) {
        for (int r = 0; r < res->rowCount(); ++r) {
            if (res->value(r, QStringLiteral("PSecIndex")).toInt() != place)
                continue;
            const auto number = [&](const char* field) {
                return res->value(r, QString::fromLatin1(field));
            };
            Sample s;
            s.current = number("PPersentI").toDouble();
            s.powerFactor = number("PKM").toString();
            s.phases = {number("PPhaseIA").toInt() != 0, number("PPhaseIB").toInt() != 0,
                        number("PPhaseIC").toInt() != 0};
            // A null converted to double would be 0 and would show up as a measured error of zero,
            // so null leaves the error unset. The uncertainty is treated the same way.
            if (const QVariant e = number("PMeasure"); !e.isNull())
                s.error = e.toDouble();
            if (const QVariant u = number("PUExpanded"); !u.isNull())
                s.uncertainty = u.toDouble();
            s.upper = number("PMeasureMax").toDouble();
            s.lower = number("PMeasureMin").toDouble();
            samples.append(s);
        }
    }
    return Build(samples, base);
}

} // namespace provixm::reports
