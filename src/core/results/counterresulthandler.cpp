#include "counterresulthandler.h"

#include "core/link/conversions.h"
#include "core/results/resultsteps.h"
#include "core/session/session.h"
#include "core/session/testcontrol.h"

namespace provixm::results {

using data::PointKind;
using session::ResultKind;
using session::WorkingMode;

namespace {

QString Fixed4(double x) {
    return QString::number(x, 'f', 4);
}

} // namespace

void CounterResultHandler::HandleCounterResult(const QByteArray& payload) {
    session::Session& s = session_;
    if (payload.contains('E'))
        s.setResultKind(ResultKind::CounterFinished);
    // The first byte carries no number; an "E" there marks the end with the final amount.
    const auto extracted = ExtractNumber(payload, 1);
    if (!extracted)
        return;
    QByteArray text = *extracted;
    if (!text.isEmpty()) {
        if (text.startsWith('.'))
            text.remove(0, 1);
        bool ok = false;
        const double wh = text.toDouble(&ok);
        // A text that is no decimal number (a lone "-", two points) leaves everything as it was.
        if (!ok)
            return;
        const QString kwh = Fixed4(wh / 1000);
        if (s.WorkingMode() == WorkingMode::Manual) {
            s.GridTest.SetText(1, 0, kwh);
        } else {
            // What each register should show: its reading before the test plus the output.
            const double output = kwh.toDouble();
            for (int i = 0; i < 3; ++i)
                s.GridTest.SetText(i, 1, Fixed4(output + s.MeterReadings()[i]));
        }
    }
    if (s.WorkingMode() == WorkingMode::Manual || s.ResultKind() != ResultKind::CounterFinished)
        return;
    FinishOutput();
}

void CounterResultHandler::FinishOutput() {
    session::Session& s = session_;
    control_.UpdateNavigation();
    s.AskMeterReadings(false);

    const data::TestPoint* point = s.Points.Current();
    // Without a positive energy or a record for the point there is no error to compute;
    // the run goes on all the same.
    if (point && point->PEnergy != 0 && s.PointResults.Contains(point->PNumPoint1)) {
        const int p = point->PNumPoint1;
        const double energy = point->PEnergy;
        session::PointRecord& r = s.PointResults[p];
        const bool show = s.WorkingMode() == WorkingMode::Adjustment ||
                          (s.WorkingMode() == WorkingMode::AutoVerification &&
                           s.CurrentPointMode() == PointKind::CountingDevice);
        // Without readings entered before and after the output there is no register gain to
        // compare: the point ends with no value and the counting device is not judged.
        const bool read = s.meterReadingsEntered();
        if (!read && show && s.WorkingMode() == WorkingMode::AutoVerification)
            r.PointDone = true;
        for (int c = 1; read && c <= 3; ++c) {
            bool ok = false;
            const double expected = s.GridTest.Text(c - 1, 1).toDouble(&ok);
            if (!ok)
                continue;
            // The register's gain minus the energy output, in percent of the energy.
            const double gain = s.MeterReadings()[c - 1] - (expected - energy);
            const double err = (gain - energy) / energy * 100;
            const auto value = link::StandToFloat(link::FloatToStand(err));
            if (!value)
                continue;
            UpdateStatistics(r, c, *value);
            if (show) {
                s.setResultsShown(true);
                if (s.WorkingMode() == WorkingMode::AutoVerification)
                    r.PointDone = true;
                s.GridView.SetCell(3 * c - 2, p, ResultFormat(r.ValueResult[c - 1]),
                                   ToleranceColour(r.ValueResult[c - 1], s.StandState));
            }
        }
        s.PointResults.RecordChanged(p);
    }
    if (s.WorkingMode() == WorkingMode::AutoVerification)
        AdvancePoint(s, control_);
    else if (s.WorkingMode() == WorkingMode::Adjustment)
        s.ui().showMessage(QStringLiteral("Тест счетного устройства закончен!"));
}

} // namespace provixm::results
