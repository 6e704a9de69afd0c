/*
 * Builds test rows and measured results in memory, so that report code has a finished test without
 * a stand. LoadFinishedTest fills a session with rows from ErrorPoint and results from Measure;
 * AddBudgets then works on what the session already holds, so it has to come second.
 */
#include "finishedtest.h"

#include "core/results/uncertaintybudget.h"
#include "core/session/session.h"

namespace provixm::reports::sample {

using data::PointKind;
using session::WorkingMode;

data::TestPoint ErrorPoint(int number, double current, double km, int lc, double max, double min) {
    data::TestPoint p;
    p.PIndex = number;
    p.PNumPointBuf = number * 10;
    p.PNumPoint = number;
    p.PNumPoint1 = number;
    p.PPersentU = 100;
    p.PPhaseUA = p.PPhaseUB = p.PPhaseUC = true;
    p.PPhaseIA = p.PPhaseIB = p.PPhaseIC = true;
    p.PPersentI = current;
    p.PKM = km;
    p.PLC = lc;
    p.PTimeS = 10;
    p.PMeasureMax = max;
    p.PMeasureMin = min;
    p.PCountMeasure = 5;
    p.PMode = PointKind::Error;
    return p;
}

data::TestPoint ExtraPoint(int number, int mode) {
    // Starts as an error row and overrides what depends on the mode: 2 gives 115 % voltage, no
    // current and 9 s, while 3 gives one measurement with limits of ±0.5.
    data::TestPoint p = ErrorPoint(number, mode == 1 ? 0.4 : 0);
    p.PMode = provixm::data::PointKindFromNumber(mode);
    p.PPersentU = mode == 2 ? 115 : 100;
    p.PTimeS = 7 + mode;
    p.PCountMeasure = mode == 3 ? 1 : 0;
    p.PMeasureMax = mode == 3 ? 0.5 : 0;
    p.PMeasureMin = mode == 3 ? -0.5 : 0;
    return p;
}

void Measure(session::PointResultStore& store, int point, int channel, double mean, double sko,
             int count) {
    session::PointRecord& r = store[point];
    r.ValueResult[channel - 1] = mean;
    r.MeanResult[channel - 1] = mean;
    r.SkoResult[channel - 1] = sko;
    r.CountResult[channel - 1] = count;
    r.PointDone = true;
}

// The state goes into the field that holds the number of measurements for an error point; mean and
// deviation stay untouched.
void PulseState(session::PointResultStore& store, int point, int channel, int state) {
    store[point].CountResult[channel - 1] = state;
    store[point].PointDone = true;
}

void LoadFinishedTest(session::Session& session, int points, const std::array<bool, 3>& places) {
    static const struct {
        double km;
        int lc;
    } factors[] = {{1, 0}, {0.5, 1}, {0.8, 2}};
    QVector<data::TestPoint> rows;
    for (int n = 1; n <= points; ++n) {
        const auto& f = factors[(n - 1) % 3];
        rows.append(ErrorPoint(n, n % 2 ? 100 : 10, f.km, f.lc));
    }
    session.setWorkingMode(WorkingMode::AutoVerification);
    session.Stend.ChannelInUse = places;
    session.Points.SetRows(rows);
    // Points are numbered from 1 and index the store directly, hence one entry more than there are
    // points.
    session.resizeResults(points + 1);
    // The values are fixed by point and place, so reports repeat exactly. Point 1 on place 1 gets
    // (20 % 21 - 10) * 0.0473 = 0.473 and a deviation of 0.004; means stay within ±0.473, inside
    // the default limits of ±1.
    for (int n = 1; n <= points; ++n)
        for (int c = 1; c <= 3; ++c)
            if (places[c - 1])
                Measure(session.PointResults, n, c, ((n * 7 + c * 13) % 21 - 10) * 0.0473,
                        0.002 + 0.001 * ((n + c) % 9));
}

void AddBudgets(session::Session& session) {
    for (const data::TestPoint& p : session.Points.Rows())
        if (session.PointResults.Contains(p.PNumPoint1))
            for (int c = 1; c <= 3; ++c)
                results::UncertaintyBudget::Update(session, p, session.PointResults[p.PNumPoint1],
                                                   c);
}

} // namespace provixm::reports::sample
