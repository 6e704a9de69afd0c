/*
 * Converts the state of a test into the datasets that the protocols and the archive use. Manual
 * mode goes to its own builder; the other modes fill one parameter row per selected channel and
 * one result row per measured error point, then add references, uncertainty and the group data.
 * All channels append to the same two tables, so row indexes run on from channel to channel.
 * Verdicts are computed here from the points and results, with the rules for individual protocols.
 */
#include "core/reports/reportbuilder.h"

#include "core/data/testbuf.h"
#include "core/reports/errorcurvedata.h"
#include "core/reports/groupbuilder.h"
#include "core/reports/manualbuilder.h"
#include "core/reports/reportschema.h"
#include "core/reports/reporttexts.h"
#include "core/results/uncertaintybudget.h"
#include "core/results/verdict.h"

#include <cmath>

namespace provixm::reports {

using data::PointKind;

namespace {

// A mean equal to this value marks a point without a measurement; it is compared exactly, so it
// must be stored unchanged.
constexpr long double kMarker = session::PointRecord::kNotMeasured;

// One set of rules serves both the judgement and its wording, so the two cannot disagree.
constexpr results::VerdictRules kRules = results::VerdictRules::Individual;

// The three sub-tests of a "Параметры" row share the shape of their fields.
struct SubTest {
    // The common start of the sub-test's column names.
    const char* prefix;
    // Whether the sub-test has a PersentI column; the others must not have it written.
    bool hasCurrent;
};
constexpr SubTest kSensitivity{"PSensitivity", true};
constexpr SubTest kCreep{"PSamochod", false};
constexpr SubTest kCounter{"PSchDev", false};

// Joins prefix and suffix: `PSamochod` and `TimeM` give `PSamochodTimeM`. An empty suffix names
// the column of the outcome code itself.
QString Field(const SubTest& t, const char* suffix) {
    return QString::fromLatin1(t.prefix) + QString::fromLatin1(suffix);
}

// Writes the state of a sub-test that was not performed: code 0, the matching text and zeros.
// Every channel row starts so, and SetSubTest() overwrites it only where an outcome exists.
void ResetSubTest(ReportDataset& d, int row, const SubTest& t) {
    d.setValue(row, Field(t, ""), 0);
    d.setValue(row, Field(t, "S"), results::Verdict::notPerformedText());
    d.setValue(row, Field(t, "NumPoint"), 0);
    d.setValue(row, Field(t, "PersentU"), 0);
    if (t.hasCurrent)
        d.setValue(row, Field(t, "PersentI"), 0.0);
    d.setValue(row, Field(t, "TimeM"), 0);
}

// Fills in the point that was judged and its outcome. The codes passed in are 1 or 2, as 0 is
// taken by a test not performed. The point's PTimeS goes into the TimeM column.
void SetSubTest(ReportDataset& d, int row, const SubTest& t, const data::TestPoint& p, int code,
                const QString& text) {
    d.setValue(row, Field(t, "NumPoint"), p.PNumPointBuf);
    d.setValue(row, Field(t, "PersentU"), p.PPersentU);
    if (t.hasCurrent)
        d.setValue(row, Field(t, "PersentI"), p.PPersentI);
    d.setValue(row, Field(t, "TimeM"), p.PTimeS);
    d.setValue(row, Field(t, ""), code);
    d.setValue(row, Field(t, "S"), text);
}

} // namespace

// Empties `data` before anything else, so repeated builds do not pile up datasets.
void ReportBuilder::BuildReportData(const ReportInput& input, ReportData& data) {
    data.clear();
    if (input.WorkingMode == session::WorkingMode::Manual) {
        ManualBuilder::Build(input, data);
    } else {
        ReportDataset tip = MeterTypeRow::tip(input);
        ReportDataset parameters = ReportSchema::Parameters();
        ReportDataset results = ReportSchema::Results();
        // Channels not selected are left out entirely, with neither a parameter row nor result
        // rows.
        for (int n = 1; n <= 3; ++n)
            if (input.Selected(n))
                AddChannel(input, n, parameters, results);
        data.add(tip);
        data.add(parameters);
        data.add(results);
        data.add(TestResumptions::Dataset(input.Resumptions));
        data.add(TestReferences::Dataset(input.References));
        data.add(UncertaintyData(input));
        // Works from `data` alone, so the datasets it draws on have to be added before this call.
        ErrorCurveData::Add(data);
        // Rebuilt from nothing on every run, so one run after the channels gives its content.
        GroupBuilder::BuildGroupData(input, data);
    }
    data.add(ProtocolData(input.Protocol));
}

ReportDataset ReportBuilder::UncertaintyData(const ReportInput& input) {
    ReportDataset d = ReportSchema::Uncertainty();
    const int r = d.appendRow();
    d.setValue(r, "PDecisionRule", data::DecisionRuleName(input.DecisionRule));
    d.setValue(r, "PCoverage", results::UncertaintyBudget::CoverageFactor);
    return d;
}

// Without a protocol row the dataset is still returned, but empty, so readers must check the row
// count before taking a number from it.
ReportDataset ReportBuilder::ProtocolData(const std::optional<data::ProtocolRow>& protocol) {
    ReportDataset d = ReportSchema::ProtocolData();
    if (!protocol)
        return d;
    const int r = d.appendRow();
    d.setValue(r, "PIndex", protocol->PIndex);
    d.setValue(r, "AutoInc", protocol->AutoInc);
    d.setValue(r, "NumProtocol", protocol->NumProtocol);
    d.setValue(r, "PrPoveritel", protocol->PrPoveritel);
    d.setValue(r, "PovProizvel", protocol->PovProizvel);
    d.setValue(r, "NumUstanovki", protocol->NumUstanovki);
    d.setValue(r, "SvidOPoverke", protocol->SvidOPoverke);
    d.setValue(r, "SvidFrom", protocol->SvidFrom);
    d.setValue(r, "SvidTo", protocol->SvidTo);
    return d;
}

std::optional<int> ReportBuilder::RoundedAngle(double km, int lc) {
    const std::optional<double> angle = data::TestBuf::angleFor(km, lc);
    if (!angle)
        return std::nullopt;
    // Splitting with floor leaves a rest from 0 up to 1 for negative angles too. 36.87 gives 36
    // and 0.87 and becomes 37; 44.5 stays at the even 44, while 45.5 goes up to 46.
    double whole = std::floor(*angle);
    const double rest = *angle - whole;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return int(whole);
}

// Adds the channel's parameter row, then its result rows, then the verdicts into that same
// parameter row. `row` stays valid throughout because later rows go to the other dataset.
void ReportBuilder::AddChannel(const ReportInput& input, int n, ReportDataset& par,
                               ReportDataset& res) {
    const int c = n - 1;
    const int row = par.appendRow();
    par.setValue(row, "PIndex", n);
    par.setValue(row, "PSecIndex", 1);
    par.setValue(row, "PPositionCH", n);
    par.setValue(row, "PNumber", input.Number(n));
    for (const SubTest& t : {kSensitivity, kCreep, kCounter})
        ResetSubTest(par, row, t);

    // "Результаты": one row per error point with a value.
    for (const data::TestPoint& p : input.Points) {
        const session::PointRecord* record = input.Record(p.PNumPoint1);
        // The null test has to stand before the look at the mean, since a point may have no
        // record. A point measured on another channel only is skipped here as well.
        if (p.PMode != PointKind::Error || !record || record->MeanResult[c] == kMarker)
            continue;
        const int r = res.appendRow();
        // The row was just appended, so the count is its number from 1. If channel 1 gives four
        // rows, channel 2 starts at 5.
        res.setValue(r, "PIndex", res.rowCount());
        // Equals the PIndex of the channel's parameter row, which tells whose result this is.
        res.setValue(r, "PSecIndex", n);
        res.setValue(r, "PPointNumber", p.PNumPoint1);
        res.setValue(r, "PPersentU", p.PPersentU);
        res.setValue(r, "PPhaseUA", int(p.PPhaseUA));
        res.setValue(r, "PPhaseUB", int(p.PPhaseUB));
        res.setValue(r, "PPhaseUC", int(p.PPhaseUC));
        res.setValue(r, "PPersentI", p.PPersentI);
        res.setValue(r, "PPhaseIA", int(p.PPhaseIA));
        res.setValue(r, "PPhaseIB", int(p.PPhaseIB));
        res.setValue(r, "PPhaseIC", int(p.PPhaseIC));
        res.setValue(r, "PKM", PowerFactorText(p.PKM, p.PLC));
        res.setValue(r, "PMeasure", double(record->MeanResult[c]));
        res.setValue(r, "PSKOMeasure", double(record->SkoResult[c]));
        res.setValue(r, "PMeasureMax", p.PMeasureMax);
        res.setValue(r, "PMeasureMin", p.PMeasureMin);
        res.setValue(r, "PCountMeasure", p.PCountMeasure);
        res.setValue(r, "PTimeS", QString::number(p.PTimeS));
        // PAngle is not written when the power factor yields no angle, so a missing angle is not
        // shown as 0 degrees.
        if (const auto angle = RoundedAngle(p.PKM, p.PLC))
            res.setValue(r, "PAngle", *angle);
        // A result without an uncertainty budget leaves these columns unwritten, which keeps it
        // apart from an uncertainty of zero.
        if (const auto& u = record->Uncertainty[c]) {
            res.setValue(r, "PUReference", u->Reference);
            res.setValue(r, "PUResolution", u->Resolution);
            res.setValue(r, "PURepeatability", u->Repeatability);
            res.setValue(r, "PUVoltage", u->Voltage);
            res.setValue(r, "PUCurrent", u->Current);
            res.setValue(r, "PUCombined", u->Combined);
            res.setValue(r, "PUExpanded", u->Expanded);
        }
    }

    // The sub-tests show their last point; the total follows the individual protocol's rules.
    const results::PlaceVerdict v =
        results::Verdict::judgePlace(input.Points, input.Results, n, kRules, input.DecisionRule);
    // Code 1 says that a pulse came and 2 that none did. It is not pass or fail.
    if (v.Sensitivity) {
        const bool pulsed = v.Sensitivity->Outcome.Pulsed;
        SetSubTest(par, row, kSensitivity, v.Sensitivity->Point, pulsed ? 1 : 2,
                   results::Verdict::pulseText(pulsed, kRules));
    }
    // The codes are those of the sensitivity test, but the meaning for the meter is the reverse: a
    // pulse during creep speaks against it. Readers must not treat 1 as passed for both.
    if (v.Creep) {
        const bool pulsed = v.Creep->Outcome.Pulsed;
        SetSubTest(par, row, kCreep, v.Creep->Point, pulsed ? 1 : 2,
                   results::Verdict::pulseText(pulsed, kRules));
    }
    // Here 1 does mean passed and 2 failed, and the text comes from fitText() instead of
    // pulseText().
    if (v.CountingDevice) {
        const bool passed = v.CountingDevice->Outcome.Passed;
        SetSubTest(par, row, kCounter, v.CountingDevice->Point, passed ? 1 : 2,
                   results::Verdict::fitText(passed));
    }
    // Without a total verdict neither column is written, so the row claims no overall result.
    if (v.Total) {
        par.setValue(row, "PTotal", int(results::Verdict::totalCode(v)));
        par.setValue(row, "PTotalS", results::Verdict::totalText(v));
    }
}

} // namespace provixm::reports
