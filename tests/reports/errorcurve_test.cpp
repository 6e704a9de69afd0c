#include "core/reports/errorcurvebuilder.h"
#include "core/reports/errorcurvedata.h"
#include "core/reports/reportschema.h"
#include "finishedtest.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace provixm;
using namespace provixm::reports;
using Base = ErrorCurve::CurrentBase;
using Sample = ErrorCurveBuilder::Sample;

namespace {

Sample S(double current, const char* pf, std::optional<double> error,
         std::optional<double> u = std::nullopt, double limit = 1.0,
         std::array<bool, 3> phases = {true, true, true}) {
    return {current, QString::fromUtf8(pf), phases, error, u, limit, -limit};
}

// A small program as a finished test gives it: three power factors, currents out of order,
// one point not measured, one point on phase A only.
QVector<Sample> Program() {
    return {S(100, "1", 0.12, 0.05),
            S(5, "1", 0.31, 0.06, 1.5),
            S(10, "1", 0.2, 0.05),
            S(100, "0.5 L", -0.1, 0.07),
            S(10, "0.5 L", std::nullopt, std::nullopt, 1.5),
            S(100, "0.8 C", 0.05),
            S(100, "1", 0.4, std::nullopt, 2.0, {true, false, false}),
            S(0, "1", 0.9)};
}

} // namespace

TEST(ErrorCurve, SeriesPerPowerFactorWithLimitsAndUncertainty) {
    const ErrorCurve c = ErrorCurveBuilder::Build(Program(), Base::Ib);
    ASSERT_EQ(c.series.size(), 4);

    struct Expected {
        const char* label;
        QVector<ErrorCurve::Value> values;
        QVector<ErrorCurve::Limit> limits;
    };
    const Expected table[] = {
        // Sorted by current; the zero current has no place on a logarithmic axis.
        {"1",
         {{5, 0.31, 0.06}, {10, 0.2, 0.05}, {100, 0.12, 0.05}},
         {{5, 1.5, -1.5}, {10, 1, -1}, {100, 1, -1}}},
        // A point not measured yet still draws its limits.
        {"0.5L", {{100, -0.1, 0.07}}, {{10, 1.5, -1.5}, {100, 1, -1}}},
        {"0.8C", {{100, 0.05, std::nullopt}}, {{100, 1, -1}}},
        // A point loading fewer phases than most is a series of its own.
        {"1 (A)", {{100, 0.4, std::nullopt}}, {{100, 2, -2}}},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(table[i].label);
        EXPECT_EQ(c.series[i].label, QString::fromUtf8(table[i].label));
        EXPECT_EQ(c.series[i].values, table[i].values);
        EXPECT_EQ(c.series[i].limits, table[i].limits);
    }
    EXPECT_EQ(c.currentCaption(), "I, % Ib");
    EXPECT_FALSE(c.isEmpty());
}

TEST(ErrorCurve, CurrentBaseFromTheType) {
    struct Case {
        double inom, imax;
        Base base;
    } const cases[] = {
        {5, 60, Base::Ib},   // direct-connected 5(60) A
        {10, 100, Base::Ib}, // direct-connected 10(100) A
        {5, 7.5, Base::In},  // transformer-operated 5(7.5) A
        {1, 2, Base::In},    // transformer-operated 1(2) A, on the border
        {0, 0, Base::Ib},    // no type data
    };
    for (const Case& k : cases)
        EXPECT_EQ(ErrorCurveBuilder::BaseFor(k.inom, k.imax), k.base) << k.inom << "/" << k.imax;
    ErrorCurve c;
    c.base = Base::In;
    EXPECT_EQ(c.currentCaption(), "I, % In");
}

TEST(ErrorCurve, TextRoundTripAndBadText) {
    ErrorCurve c = ErrorCurveBuilder::Build(Program(), Base::In);
    const QString text = c.toText();
    // Safe in an HTML attribute as it is: nothing a template would escape.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9_-]+$").match(text).hasMatch());
    const auto back = ErrorCurve::fromText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c);

    for (const QString& bad :
         {QString("not base64!"), QString(""), QString("e30"),
          QString::fromLatin1(QByteArray("{\"base\":\"Ib\",\"series\":[{\"v\":[[1]]}]}")
                                  .toBase64(QByteArray::Base64UrlEncoding))})
        EXPECT_FALSE(ErrorCurve::fromText(bad)) << bad.toStdString();
}

// The protocol's dataset from the report datasets: the same curve as from the live test, one
// row per place with a value.
TEST(ErrorCurve, DatasetFromTheReportDatasets) {
    ReportData data;
    ReportDataset tip = ReportSchema::Tip();
    tip.setValue(tip.appendRow(), "PInom", 5.0);
    tip.setValue(0, "PImax", 7.5);
    ReportDataset par = ReportSchema::Parameters();
    ReportDataset res = ReportSchema::Results();
    for (int place : {1, 2}) {
        const int p = par.appendRow();
        par.setValue(p, "PIndex", place);
    }
    const auto addResult = [&](int place, double current, const char* pf, double error,
                               QVariant u) {
        const int r = res.appendRow();
        res.setValue(r, "PSecIndex", place);
        res.setValue(r, "PPersentI", current);
        res.setValue(r, "PKM", QString::fromUtf8(pf));
        for (const char* f : {"PPhaseIA", "PPhaseIB", "PPhaseIC"})
            res.setValue(r, f, 1);
        res.setValue(r, "PMeasure", error);
        res.setValue(r, "PMeasureMax", 0.5);
        res.setValue(r, "PMeasureMin", -0.5);
        res.setValue(r, "PUExpanded", u);
    };
    addResult(1, 100, "1", 0.1, 0.02);
    addResult(1, 5, "1", 0.3, QVariant());
    addResult(1, 100, "0.5 L", -0.2, 0.03);
    data.add(tip);
    data.add(par);
    data.add(res);

    const ErrorCurve one = ErrorCurveBuilder::FromDatasets(data, 1);
    EXPECT_EQ(one.base, Base::In);
    ASSERT_EQ(one.series.size(), 2);
    EXPECT_EQ(one.series[0].values,
              (QVector<ErrorCurve::Value>{{5, 0.3, std::nullopt}, {100, 0.1, 0.02}}));
    EXPECT_EQ(one.series[1].label, "0.5L");

    ErrorCurveData::Add(data);
    const ReportDataset* curves = data.find("Кривая погрешности");
    ASSERT_TRUE(curves);
    EXPECT_EQ(curves->master(), "Параметры");
    ASSERT_EQ(curves->rowCount(), 1); // place 2 has no value
    EXPECT_EQ(curves->value(0, "PSecIndex").toInt(), 1);
    EXPECT_EQ(curves->value(0, "PCurrentBase").toString(), "In");
    const QString source = curves->value(0, "PCurve").toString();
    ASSERT_TRUE(source.startsWith(ErrorCurveData::Scheme));
    EXPECT_EQ(ErrorCurve::fromText(source.mid(ErrorCurveData::Scheme.size())), one);
}

// The live test and the report datasets built from it give the same curve.
TEST(ErrorCurve, LiveTestAndItsDatasetsAgree) {
    QVector<data::TestPoint> points{sample::ErrorPoint(1, 100), sample::ErrorPoint(2, 10),
                                    sample::ErrorPoint(3, 100, 0.5, 1, 0.8, -0.8),
                                    sample::ExtraPoint(4, 1), sample::ErrorPoint(5, 5)};
    session::PointResultStore store;
    store.Resize(6);
    sample::Measure(store, 1, 2, 0.11);
    sample::Measure(store, 2, 2, -0.07);
    sample::Measure(store, 3, 2, 0.25);
    const ErrorCurve live = ErrorCurveBuilder::FromTest(points, store, 2, Base::Ib);
    ASSERT_EQ(live.series.size(), 2);
    EXPECT_EQ(live.series[0].label, "1");
    EXPECT_EQ(live.series[0].values,
              (QVector<ErrorCurve::Value>{{10, -0.07, std::nullopt}, {100, 0.11, std::nullopt}}));
    // Point 5 is not measured yet: its limits are drawn already.
    EXPECT_EQ(live.series[0].limits.size(), 3);
    EXPECT_EQ(live.series[1].label, "0.5L");
    EXPECT_EQ(live.series[1].limits, (QVector<ErrorCurve::Limit>{{100, 0.8, -0.8}}));
    // Place 1 measured nothing.
    EXPECT_TRUE(ErrorCurveBuilder::FromTest(points, store, 1, Base::Ib).isEmpty());
}
