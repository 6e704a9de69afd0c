/*
 * Follows the sensitivity and creep tests, which share one path and differ in their markers and in
 * what a pulse means. Handle stores the state last reported for a channel in CountResult, which
 * here is a code and not a count: 1 and 2 for states without a pulse, 3 for a pulse. When the used
 * places have all pulsed or the end message comes, it shows the verdicts, sets the finished flag
 * and, in automatic verification, advances. The flag makes later messages drop out at the top.
 */
#include "pulsetesthandler.h"

#include "core/results/resultsteps.h"
#include "core/session/session.h"
#include "core/session/testcontrol.h"

namespace provixm::results {

using data::PointKind;
using session::WorkingMode;

namespace {

// Channel markers: Cyrillic "Ч" (0xD7) then Latin "C" for sensitivity, "CC" for creep.
constexpr const char* kSensitivityChannel[3] = {"\xD7"
                                                "C1",
                                                "\xD7"
                                                "C2",
                                                "\xD7"
                                                "C3"};
// The sensitivity literals are split after the first byte because a hex escape takes in every hex
// digit that follows, and C1 would be read as part of it. These begin with plain letters and need
// no split.
constexpr const char* kCreepChannel[3] = {"CC1", "CC2", "CC3"};
// A pulse: Cyrillic "П" (0xCF) and Latin "P" in the sensitivity test, "ERR" in the creep test.
constexpr const char* kSensitivityPulse = "\xCF"
                                          "P";
// Holds an E itself, so Handle looks for the end mark only as the last byte: CC3ERR is a pulse,
// CC3E is the end.
constexpr const char* kCreepPulse = "ERR";

} // namespace

void PulseTestHandler::HandleSensitivityResult(const QByteArray& payload) {
    Handle(payload, false);
}

void PulseTestHandler::HandleCreepResult(const QByteArray& payload) {
    Handle(payload, true);
}

void PulseTestHandler::Handle(const QByteArray& payload, bool creep) {
    session::Session& s = session_;
    const auto& markers = creep ? kCreepChannel : kSensitivityChannel;
    const int c = ChannelByMarkers(payload, markers[0], markers[1], markers[2]);
    if (c == 0 || s.ExtraTestFinished() || s.WorkingMode() == WorkingMode::Manual)
        return;
    const data::TestPoint* point = s.Points.Current();
    if (!point || !s.PointResults.Contains(point->PNumPoint1))
        return;
    const int p = point->PNumPoint1;
    session::PointRecord& r = s.PointResults[p];
    // The stand's end message names channel 3; it ends the test also when place 3 is empty.
    const bool endMessage = payload.endsWith('E') && payload.contains(markers[2]);

    bool allPulsed = false;
    if (s.Stend.inUse(c)) {
        const int i = c - 1;
        QString shown;
        // The checks run in order and a later one overrides an earlier: a payload with both Z and
        // [ is shown as "= = =" and stored as 2. With none of the marks the cell is cleared and
        // the stored code stays.
        if (payload.contains('Z')) {
            shown = QStringLiteral("- - -");
            r.CountResult[i] = 1;
        }
        if (payload.contains('[')) {
            shown = QStringLiteral("= = =");
            r.CountResult[i] = 2;
        }
        if (payload.contains(creep ? kCreepPulse : kSensitivityPulse)) {
            shown = QStringLiteral("Есть");
            r.CountResult[i] = 3;
            // A creeping meter is marked at once.
            if (creep)
                s.GridTest.SetColour(i, 1, session::kLightRed);
        }
        s.GridTest.SetText(i, 1, shown);
        s.PointResults.RecordChanged(p);

        // With places 1 and 3 in use and codes 3 and 2, used is 2 and pulsed is 1, so the test
        // goes on until place 3 pulses too.
        int used = 0;
        int pulsed = 0;
        for (int k = 1; k <= 3; ++k) {
            if (!s.Stend.inUse(k))
                continue;
            ++used;
            if (r.CountResult[k - 1] == 3)
                ++pulsed;
        }
        // In the creep test this means that every meter has failed, so there is nothing left to
        // wait for.
        allPulsed = used > 0 && pulsed == used;
    } else if (!endMessage) {
        return;
    }

    if (!allPulsed && !endMessage)
        return;
    s.setResultsShown(true);
    r.PointDone = true;
    s.PointResults.RecordChanged(p);
    // Must come before AdvancePoint, because the verdicts are worked out for the current point.
    ShowPulseVerdicts();
    s.setExtraTestFinished(true);
    control_.UpdateNavigation();
    s.LTimeDec.SetText(QStringLiteral("0:00"));
    s.setRemainingSeconds(0);
    if (s.WorkingMode() == WorkingMode::AutoVerification)
        AdvancePoint(s, control_);
    else if (s.WorkingMode() == WorkingMode::Adjustment)
        s.ui().showMessage(creep ? QStringLiteral("Тест самохода закончен!")
                                 : QStringLiteral("Тест чувствительности закончен!"));
}

void PulseTestHandler::ShowPulseVerdicts() {
    session::Session& s = session_;
    const data::TestPoint* point = s.Points.Current();
    if (!point || (point->PMode != PointKind::Sensitivity && point->PMode != PointKind::Creep) ||
        !s.PointResults.Contains(point->PNumPoint1))
        return;
    const int p = point->PNumPoint1;
    const session::PointRecord& r = s.PointResults[p];
    for (int c = 1; c <= 3; ++c) {
        if (!s.Stend.inUse(c))
            continue;
        // Codes 0, 1 and 2 all read as no pulse. In a creep test, codes 3 and 1 give a light red
        // "Есть" and a white "Нет".
        const bool pulsed = r.CountResult[c - 1] == 3;
        // A sensitivity meter must start; a creep meter must not.
        const bool passed = point->PMode == PointKind::Sensitivity ? pulsed : !pulsed;
        const QString text = pulsed ? QStringLiteral("Есть") : QStringLiteral("Нет");
        const session::Rgb colour = passed ? session::kWhite : session::kLightRed;
        s.GridTest.SetCell(c - 1, 1, text, colour);
        s.GridView.SetCell(3 * c - 2, p, text, colour);
    }
}

} // namespace provixm::results
