/*
 * Fills report datasets with meter results computed from point and place numbers alone, so
 * repeated calls give the same figures. Automatic walks the places, writing result rows point by
 * point and then the verdict drawn from them, and afterwards lays the same points out again as
 * group rows with columns for each place. Both layouts call PointAt, ErrorAt and SkoAt, which keep
 * no state, and so they agree. Manual builds separate datasets per place with wider limits, and
 * All merges the two tests.
 */
#include "core/reports/demoreportdata.h"

#include "core/reports/errorcurvedata.h"
#include "core/reports/reportschema.h"

#include <QDateTime>
#include <cmath>

namespace provixm::reports {

namespace {

// A constant rather than the current time, so that two previews of one template carry the same
// date.
const QDateTime kDate(QDate(2024, 3, 15), QTime(10, 30));

// One load point: voltage and current in percent of the rated values, the angle in degrees, and
// the limits its error is judged by. It is initialised by position, so reordering the fields means
// reordering each initialiser too.
struct Point {
    int u;
    double i;
    double km;
    QString kmText;
    double angle;
    double max;
    double min;
};

// n counts from 1; zero would index before the arrays. Currents repeat every 6 points and power
// factors every 3, so a current keeps the same factor and point 7 equals point 1. Point 5 takes
// currents[4] = 100 and factors[1] = 0.5 L at 60 degrees, with limits of 1.0 and -1.0.
Point PointAt(int n) {
    static const double currents[] = {5, 10, 20, 50, 100, 120};
    static const struct {
        double km;
        const char* text;
        double angle;
    } factors[] = {{1, "1", 0}, {0.5, "0.5 L", 60}, {0.8, "0.8 C", -36.87}};
    const auto& f = factors[(n - 1) % 3];
    const double i = currents[(n - 1) % 6];
    const double limit = i <= 5 ? 1.5 : 1.0;
    return {100, i, f.km, QString::fromUtf8(f.text), f.angle, limit, -limit};
}

// The error of place c at point n; place 3 is over its limit at point 2.
double ErrorAt(int n, int c) {
    // The formula below stays within 0.473 either way, so this is the one value outside the
    // automatic limits: point 2 has current 10 and thus a limit of 1.0. With fewer than two points
    // no place fails.
    if (c == 3 && n == 2)
        return 1.2346;
    // The remainder runs from 0 to 20, which bounds the error at 0.473 in both directions. Point 1
    // at place 2: 7 + 26 = 33, remainder 12, less 10 is 2, giving 0.0946.
    return ((n * 7 + c * 13) % 21 - 10) * 0.0473;
}

double SkoAt(int n, int c) {
    // Positive for the point and place numbers used here: from 0.002 at remainder 0 to 0.0108 at
    // remainder 8.
    return 0.002 + 0.0011 * ((n + c) % 9);
}

QString Fixed3(double x) {
    return QString::number(x, 'f', 3);
}

// Both tests add this same single row, so All, which skips a name already present, keeps one copy
// of it.
void AddProtocolData(ReportData& data) {
    ReportDataset d = ReportSchema::ProtocolData();
    const int r = d.appendRow();
    d.setValue(r, "PIndex", 1);
    d.setValue(r, "AutoInc", true);
    d.setValue(r, "NumProtocol", 125);
    d.setValue(r, "PrPoveritel", QStringLiteral("Лаборатория поверки средств измерений"));
    d.setValue(r, "PovProizvel", QStringLiteral("Иванов И. И."));
    d.setValue(r, "NumUstanovki", QStringLiteral("017"));
    d.setValue(r, "SvidOPoverke", QStringLiteral("СП-0421/23"));
    d.setValue(r, "SvidFrom", QStringLiteral("01.02.2024"));
    d.setValue(r, "SvidTo", QStringLiteral("31.01.2025"));
    data.add(d);
}

} // namespace

ReportData DemoReportData::Automatic(int points, const std::array<bool, 3>& places) {
    ReportData data;
    ReportDataset tip = ReportSchema::Tip();
    int r = tip.appendRow();
    tip.setValue(r, "PIndex", 1);
    tip.setValue(r, "PDate", kDate);
    tip.setValue(r, "PPointerTip", 3);
    tip.setValue(r, "PPointerTest", 2);
    tip.setValue(r, "PTip", QStringLiteral("ЭСТ-3М"));
    tip.setValue(r, "PIdentificator", QStringLiteral("ЭСТ-3М.02"));
    tip.setValue(r, "PMaker", QStringLiteral("АО «Измеритель-Тест»"));
    tip.setValue(r, "PClassT", 1.0);
    tip.setValue(r, "PUnom", 220.0);
    tip.setValue(r, "PInom", 5.0);
    tip.setValue(r, "PReductRate", 1600.0);
    tip.setValue(r, "PIdentReductRate", 1);
    tip.setValue(r, "PIdentReductRateS", QStringLiteral("имп/кВт*час"));
    tip.setValue(r, "PPhase", 3);
    tip.setValue(r, "PPhaseS", QStringLiteral("3ф.4п"));
    tip.setValue(r, "PEnergy", 1);
    tip.setValue(r, "PEnergyS", QStringLiteral("Активная"));
    tip.setValue(r, "PImax", 60.0);
    tip.setValue(r, "PDiapason", 0);
    tip.setValue(r, "PDiapasonS", QString());
    data.add(tip);

    ReportDataset params = ReportSchema::Parameters();
    ReportDataset results = ReportSchema::Results();
    ReportDataset numbers = ReportSchema::Numbers();
    ReportDataset group = ReportSchema::Group();
    const int nr = numbers.appendRow();
    // Runs on across the places: with 12 points and all places marked, the rows of place 2 start
    // at 13. A skipped place uses up no numbers.
    int resultIndex = 0;
    for (int c = 1; c <= 3; ++c) {
        // Place 2 gives 4700 + 62 = 4762 and so "011224762". A place that is not marked shows a
        // dash instead and gets no result, parameter or verdict entries, while the others keep
        // their own numbers.
        const QString number = QStringLiteral("0112%1%2").arg(c).arg(4700 + 31 * c);
        numbers.setValue(nr, QStringLiteral("PNum%1").arg(c),
                         places[c - 1] ? number : QStringLiteral("-"));
        if (!places[c - 1])
            continue;
        bool failed = false;
        for (int n = 1; n <= points; ++n) {
            const Point p = PointAt(n);
            const double e = ErrorAt(n, c);
            // One point outside its limits fails the whole place; an error exactly on a limit
            // still passes.
            failed = failed || e > p.max || e < p.min;
            const int rr = results.appendRow();
            results.setValue(rr, "PIndex", ++resultIndex);
            // Ties the row to its place's parameter row, whose PIndex is also c;
            // ErrorCurveBuilder::FromDatasets picks a place's rows by this field.
            results.setValue(rr, "PSecIndex", c);
            results.setValue(rr, "PPointNumber", n);
            results.setValue(rr, "PPersentU", p.u);
            for (const char* f :
                 {"PPhaseUA", "PPhaseUB", "PPhaseUC", "PPhaseIA", "PPhaseIB", "PPhaseIC"})
                results.setValue(rr, f, 1);
            results.setValue(rr, "PPersentI", p.i);
            results.setValue(rr, "PKM", p.kmText);
            results.setValue(rr, "PMeasure", e);
            results.setValue(rr, "PSKOMeasure", SkoAt(n, c));
            results.setValue(rr, "PMeasureMax", p.max);
            results.setValue(rr, "PMeasureMin", p.min);
            results.setValue(rr, "PCountMeasure", 5);
            results.setValue(rr, "PTimeS", QStringLiteral("10"));
            // Rounds to the nearest degree, -36.87 to -37, where a plain cast would cut it to -36.
            // The group rows keep the fraction.
            results.setValue(rr, "PAngle", int(std::lround(p.angle)));
        }
        const int pr = params.appendRow();
        params.setValue(pr, "PIndex", c);
        params.setValue(pr, "PSecIndex", 1);
        params.setValue(pr, "PPositionCH", c);
        params.setValue(pr, "PNumber", number);
        // These point numbers and percentages must match the two extra group rows written further
        // down: with 12 points, sensitivity is point 13 and creep point 14.
        params.setValue(pr, "PSensitivityNumPoint", points + 1);
        params.setValue(pr, "PSensitivityPersentI", 0.4);
        params.setValue(pr, "PSensitivityPersentU", 100);
        params.setValue(pr, "PSensitivityTimeM", 10);
        params.setValue(pr, "PSensitivity", 1);
        params.setValue(pr, "PSensitivityS", QStringLiteral("Есть"));
        params.setValue(pr, "PSamochodNumPoint", points + 2);
        params.setValue(pr, "PSamochodPersentU", 115);
        params.setValue(pr, "PSamochodTimeM", 15);
        params.setValue(pr, "PSamochod", 2);
        params.setValue(pr, "PSamochodS", QStringLiteral("Нет"));
        params.setValue(pr, "PSchDevNumPoint", points + 3);
        params.setValue(pr, "PSchDevPersentU", 100);
        params.setValue(pr, "PSchDevTimeM", 6);
        params.setValue(pr, "PSchDev", 1);
        params.setValue(pr, "PSchDevS", QStringLiteral("Годен"));
        // The code, its text and the PResult column all follow from the same flag, so the verdict
        // reads alike wherever a template takes it from.
        params.setValue(pr, "PTotal", failed ? 2 : 1);
        params.setValue(pr, "PTotalS",
                        failed ? QStringLiteral("Не годен") : QStringLiteral("Годен"));
        numbers.setValue(nr, QStringLiteral("PResult%1").arg(c),
                         failed ? QStringLiteral("Не годен") : QStringLiteral("Годен"));
    }

    // Writes the columns common to all places and returns the row, so that the caller can add the
    // columns of each marked place.
    const auto addGroupRow = [&](int n, const Point& p, const QString& mode) {
        const int g = group.appendRow();
        group.setValue(g, "PIndex", g + 1);
        group.setValue(g, "NumPoint", n);
        group.setValue(g, "PersentU", double(p.u));
        group.setValue(g, "PersentI", p.i);
        // Turns percent into volts and amperes: 115 % gives 253 V, and 0.4 % below gives 0.02 A.
        // The 220 and 5 repeat PUnom and PInom from the type row and must change together with
        // them.
        group.setValue(g, "U", 220.0 * p.u / 100);
        group.setValue(g, "I", 5.0 * p.i / 100);
        // Cut to six characters, the width ArchiveWriter names for a power factor; the texts used
        // here have at most five and pass unchanged.
        group.setValue(g, "KM", p.kmText.left(6));
        group.setValue(g, "Angle", p.angle);
        group.setValue(g, "TimeS", QStringLiteral("10"));
        group.setValue(g, "MeasureMax", p.max);
        group.setValue(g, "MeasureMin", p.min);
        group.setValue(g, "CountMeasure", 5);
        group.setValue(g, "Mode", mode);
        for (const char* f : {"U1", "U2", "U3", "I1", "I2", "I3"})
            group.setValue(g, f, 1);
        return g;
    };
    for (int n = 1; n <= points; ++n) {
        const int g = addGroupRow(n, PointAt(n), QStringLiteral("п"));
        for (int c = 1; c <= 3; ++c) {
            if (!places[c - 1])
                continue;
            group.setValue(g, QStringLiteral("MeasureAverage%1").arg(c), Fixed3(ErrorAt(n, c)));
            group.setValue(g, QStringLiteral("MeasureSKO%1").arg(c), Fixed3(SkoAt(n, c)));
        }
    }
    // The limits of these two points are zero because their outcome is a word, not an error to
    // compare.
    const Point sensitivity{100, 0.4, 1, QStringLiteral("1"), 0, 0, 0};
    const Point creep{115, 0, 1, QStringLiteral("1"), 0, 0, 0};
    const struct {
        Point p;
        const char* mode;
        const char* text;
    } extra[] = {{sensitivity, "ч", "есть"}, {creep, "с", "нет"}};
    int n = points;
    for (const auto& x : extra) {
        // Incrementing first gives the extra rows the numbers after the last error point. The
        // texts are Cyrillic, hence the UTF-8 conversion.
        const int g = addGroupRow(++n, x.p, QString::fromUtf8(x.mode));
        for (int c = 1; c <= 3; ++c) {
            if (!places[c - 1])
                continue;
            group.setValue(g, QStringLiteral("MeasureAverage%1").arg(c), QString::fromUtf8(x.text));
            group.setValue(g, QStringLiteral("MeasureSKO%1").arg(c), QString::fromUtf8(x.text));
        }
    }
    data.add(params);
    data.add(results);
    data.add(numbers);
    data.add(group);
    // The call receives nothing but `data`, so the type and result sets have to be in it by now.
    ErrorCurveData::Add(data);
    AddProtocolData(data);
    return data;
}

ReportData DemoReportData::Manual() {
    ReportData data;
    ReportDataset tip = ReportSchema::TipManual();
    const int r = tip.appendRow();
    tip.setValue(r, "PIndex", 1);
    tip.setValue(r, "PDate", kDate);
    tip.setValue(r, "PTip", QStringLiteral("ЭСТ-1Ф"));
    tip.setValue(r, "PIdentificator", QStringLiteral("ЭСТ-1Ф.01"));
    tip.setValue(r, "PMaker", QStringLiteral("АО «Измеритель-Тест»"));
    tip.setValue(r, "PClassT", 2.0);
    tip.setValue(r, "PUnom", 230.0);
    tip.setValue(r, "PInom", 5.0);
    tip.setValue(r, "PReductRate", 3200.0);
    tip.setValue(r, "PIdentReductRate", QStringLiteral("имп/кВт*час"));
    tip.setValue(r, "PPhase", QStringLiteral("Активная"));
    tip.setValue(r, "PEnergy", 1);
    tip.setValue(r, "PImax", 40.0);
    data.add(tip);
    for (int c = 1; c <= 3; ++c) {
        ReportDataset channel = ReportSchema::Channel(c);
        bool failed = false;
        for (int n = 1; n <= 4; ++n) {
            const int cr = channel.appendRow();
            // Here place 2 fails, at point 4, with 2.5 against a limit of 2.0. The 1.2346 of place
            // 3 passes under these wider limits.
            const double e = (c == 2 && n == 4) ? 2.5 : ErrorAt(n, c);
            channel.setValue(cr, "ID", n);
            channel.setValue(cr, "Index", n);
            channel.setValue(cr, "Result", e);
            channel.setValue(cr, "Middle", e * 0.98);
            channel.setValue(cr, "SKO", SkoAt(n, c));
            channel.setValue(cr, "max", 2.0);
            channel.setValue(cr, "min", -2.0);
            failed = failed || e > 2.0 || e < -2.0;
        }
        ReportDataset position = ReportSchema::Position(c);
        const int pr = position.appendRow();
        position.setValue(pr, "PNumber", QStringLiteral("0098%1%2").arg(c).arg(5200 + 17 * c));
        position.setValue(pr, "PTotalS",
                          failed ? QStringLiteral("Не годен") : QStringLiteral("Годен"));
        data.add(position);
        data.add(channel);
    }
    AddProtocolData(data);
    return data;
}

ReportData DemoReportData::All(int points) {
    ReportData data = Automatic(points);
    const ReportData manual = Manual();
    // The automatic test's datasets take precedence; the manual ones only fill in names still
    // absent, so no name is added over an existing one.
    for (const ReportDataset& d : manual.datasets())
        if (!data.find(d.name()))
            data.add(d);
    return data;
}

} // namespace provixm::reports
