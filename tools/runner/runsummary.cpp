/*
 * Turns the state a session holds after a test into a fixed-width point table, verdict lines in
 * Russian and a JSON object. Verdicts judges the places in use from the point rows and the stored
 * results; VerdictText formats a list handed to it, while Json calls Verdicts itself. The table
 * and the JSON cells both read text and colour from the session's GridView, where place c owns
 * columns 3c-2 to 3c and column 0 holds the row's label. The session is only read, so the outputs
 * can be made in any order.
 */
#include "runsummary.h"

#include "core/results/verdict.h"
#include "core/session/session.h"

#include <QJsonArray>

namespace provixm::runner {

using data::PointKind;

namespace {

// Narrows to double, the only floating type a JSON value holds, so digits beyond double precision
// are lost. A NaN or infinity ends up as null in the written text.
QJsonValue number(long double v) {
    return QJsonValue(double(v));
}

} // namespace

// Places not in use are left out, so the list can be shorter than three and an index in it is not
// a place number; read Place instead.
QVector<PlaceVerdict> RunSummary::Verdicts(const session::Session& s) {
    using results::Verdict;
    // The same rules go to the judging and to pulseText, so the wording matches the way the place
    // was judged.
    constexpr results::VerdictRules kRules = results::VerdictRules::Individual;
    QVector<PlaceVerdict> out;
    for (int c = 1; c <= 3; ++c) {
        if (!s.Stend.inUse(c))
            continue;
        const results::PlaceVerdict judged =
            Verdict::judgePlace(s.Points.Rows(), s.PointResults, c, kRules, s.DecisionRule);
        PlaceVerdict v;
        v.Place = c;
        v.Errors = Verdict::errorsText(judged);
        // All three sub-tests start as not performed and are overwritten only when the judgement
        // holds an outcome for them; without this they would print as empty text.
        v.Sensitivity = v.Creep = v.CountingDevice = Verdict::notPerformedText();
        if (judged.Sensitivity)
            v.Sensitivity = Verdict::pulseText(judged.Sensitivity->Outcome.Pulsed, kRules);
        if (judged.Creep)
            v.Creep = Verdict::pulseText(judged.Creep->Outcome.Pulsed, kRules);
        // The error value is set only together with its verdict, so an empty optional tells
        // VerdictText and Json to leave it out.
        if (judged.CountingDevice) {
            v.CountingDevice = Verdict::fitText(judged.CountingDevice->Outcome.Passed);
            v.CountingDeviceError = judged.CountingDevice->Outcome.Value;
        }
        v.Total = Verdict::totalText(judged);
        out << v;
    }
    return out;
}

QString RunSummary::PointTable(const session::Session& s, bool colour) {
    const session::CellGrid& g = s.GridView;
    QString out;
    // The "!" is added before padding and the colour codes after it, because escape codes counted
    // as width would shift the columns. A red "0.52" at width 11 becomes "0.52!" and six spaces.
    // Longer text is not cut and pushes the rest of its row to the right. Row 0 and column 0 are
    // never marked.
    auto cell = [&](int col, int row, int width) {
        const QString text = g.Text(col, row);
        const bool red = row > 0 && col > 0 && g.Colour(col, row) == session::kLightRed;
        QString shown = (text + (red ? QStringLiteral("!") : QString())).leftJustified(width);
        if (red && colour)
            shown = QStringLiteral("\x1b[31m") + shown + QStringLiteral("\x1b[0m");
        return shown;
    };
    for (int row = 0; row < g.RowCount(); ++row) {
        out += cell(0, row, 22);
        for (int c = 1; c <= 3; ++c) {
            if (!s.Stend.inUse(c))
                continue;
            // Place 1 takes columns 1 to 3, place 2 columns 4 to 6, place 3 columns 7 to 9.
            for (int k = 0; k < 3; ++k)
                out += cell(3 * c - 2 + k, row, 11);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

QString RunSummary::VerdictText(const QVector<PlaceVerdict>& verdicts) {
    QString out;
    for (const PlaceVerdict& v : verdicts) {
        // The place number fills %1 first; the four texts then go in through one call, so a
        // percent marker inside one of them is not replaced by the next.
        out += QStringLiteral("Место %1: погрешность %2; чувствительность %3; самоход %4; "
                              "счетное устройство %5")
                   .arg(v.Place)
                   .arg(v.Errors.isEmpty() ? QStringLiteral("-") : v.Errors, v.Sensitivity, v.Creep,
                        v.CountingDevice);
        if (v.CountingDeviceError)
            out += QStringLiteral(" (%1 %)").arg(*v.CountingDeviceError, 0, 'f', 3);
        out +=
            QStringLiteral("; итог: %1\n").arg(v.Total.isEmpty() ? QStringLiteral("нет") : v.Total);
    }
    return out;
}

// The program name, the finished flag, the elapsed time and the messages come from the caller;
// everything else is read from the session.
QJsonObject RunSummary::Json(const session::Session& s, const QString& program, bool finished,
                             int elapsedSeconds, const QStringList& messages) {
    QJsonObject root;
    root[QStringLiteral("type")] = s.Stend.TypeName;
    root[QStringLiteral("program")] = program;
    QJsonArray places;
    for (int c = 1; c <= 3; ++c)
        if (s.Stend.inUse(c))
            places.append(c);
    root[QStringLiteral("places")] = places;
    root[QStringLiteral("finished")] = finished;
    // This is the rule Verdicts passes to the judging, so a reader of the file can tell how the
    // verdicts were reached.
    root[QStringLiteral("decisionRule")] = data::DecisionRuleName(s.DecisionRule);
    root[QStringLiteral("elapsedSeconds")] = elapsedSeconds;

    // Every record of the store, with its point when the program has one of that number (the
    // record 0 of a program without warm-up has none).
    QJsonArray points;
    // The record's index serves as the point number and, further down, as the grid row. The search
    // has no break, so if two rows shared a number the last would be used.
    for (int index = 0; index < s.PointResults.Size(); ++index) {
        const data::TestPoint* point = nullptr;
        for (const data::TestPoint& row : s.Points.Rows())
            if (row.PNumPoint1 == index)
                point = &row;
        QJsonObject p;
        p[QStringLiteral("PNumPoint1")] = index;
        // A record without a point still gets its number, PointDone and channels, but none of
        // these keys; readers must allow for their absence.
        if (point) {
            p[QStringLiteral("PNumPointBuf")] = point->PNumPointBuf;
            p[QStringLiteral("label")] = session::Session::pointLabel(*point);
            p[QStringLiteral("PMode")] = data::ToNumber(point->PMode);
            p[QStringLiteral("PPersentU")] = point->PPersentU;
            p[QStringLiteral("PPersentI")] = point->PPersentI;
            p[QStringLiteral("PKM")] = point->PKM;
            p[QStringLiteral("PLC")] = point->PLC;
            p[QStringLiteral("PTimeS")] = point->PTimeS;
            p[QStringLiteral("PMeasureMax")] = point->PMeasureMax;
            p[QStringLiteral("PMeasureMin")] = point->PMeasureMin;
            p[QStringLiteral("PCountMeasure")] = point->PCountMeasure;
        }
        const session::PointRecord& r = s.PointResults[index];
        p[QStringLiteral("PointDone")] = r.PointDone;
        QJsonArray channels;
        // All three places are written here, in use or not, unlike the verdicts and the "places"
        // list. The place is counted from 1, the result arrays from 0.
        for (int c = 1; c <= 3; ++c) {
            const int i = c - 1;
            QJsonObject ch;
            ch[QStringLiteral("place")] = c;
            ch[QStringLiteral("ValueResult")] = number(r.ValueResult[i]);
            ch[QStringLiteral("MeanResult")] = number(r.MeanResult[i]);
            ch[QStringLiteral("SkoResult")] = number(r.SkoResult[i]);
            ch[QStringLiteral("SumResult")] = number(r.SumResult[i]);
            ch[QStringLiteral("SumSqResult")] = number(r.SumSqResult[i]);
            ch[QStringLiteral("CountResult")] = r.CountResult[i];
            // The null check must come first, since a record may have no point. Warm-up points and
            // records without a point get no "cells" key.
            if (point && point->PMode != PointKind::WarmUp) {
                QJsonArray cells;
                for (int k = 0; k < 3; ++k) {
                    const int col = 3 * c - 2 + k;
                    QJsonObject cell;
                    cell[QStringLiteral("text")] = s.GridView.Text(col, index);
                    // Compared with the same colour as in PointTable, so a cell marked there is
                    // also red here.
                    cell[QStringLiteral("red")] =
                        s.GridView.Colour(col, index) == session::kLightRed;
                    cells.append(cell);
                }
                ch[QStringLiteral("cells")] = cells;
            }
            channels.append(ch);
        }
        p[QStringLiteral("channels")] = channels;
        points.append(p);
    }
    root[QStringLiteral("points")] = points;

    QJsonArray verdicts;
    for (const PlaceVerdict& v : Verdicts(s)) {
        QJsonObject o;
        o[QStringLiteral("place")] = v.Place;
        o[QStringLiteral("errors")] = v.Errors;
        o[QStringLiteral("sensitivity")] = v.Sensitivity;
        o[QStringLiteral("creep")] = v.Creep;
        o[QStringLiteral("countingDevice")] = v.CountingDevice;
        // The key is left out, not written as null, when there is no value.
        if (v.CountingDeviceError)
            o[QStringLiteral("countingDeviceError")] = *v.CountingDeviceError;
        o[QStringLiteral("total")] = v.Total;
        verdicts.append(o);
    }
    root[QStringLiteral("verdicts")] = verdicts;
    root[QStringLiteral("messages")] = QJsonArray::fromStringList(messages);
    return root;
}

} // namespace provixm::runner
