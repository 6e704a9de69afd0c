/*
 * Turns the session's current state into one line of text and keeps nothing between calls. Warm-up
 * rows are left out of the total, so the bar and the point text count test points alone.
 */
#include "progressline.h"

#include "core/session/session.h"

namespace provixm::runner {

using data::PointKind;

namespace {
constexpr int kBarWidth = 20;
}

QString ProgressLine::PointText(const session::Session& s) {
    int total = 0;
    for (const data::TestPoint& p : s.Points.Rows())
        if (p.PMode != PointKind::WarmUp)
            ++total;
    const data::TestPoint* current = s.Points.Current();
    if (current && current->PMode == PointKind::WarmUp)
        return QStringLiteral("прогрев");
    return QStringLiteral("точка %1/%2").arg(current ? current->PNumPoint1 : 0).arg(total);
}

QString ProgressLine::Render(const session::Session& s, bool countdown) {
    int total = 0;
    for (const data::TestPoint& p : s.Points.Rows())
        if (p.PMode != PointKind::WarmUp)
            ++total;
    const data::TestPoint* current = s.Points.Current();
    // The current point is not finished yet: on point 3 of 10, done is 2, and 2 * 20 / 10 fills 4
    // of the 20 cells.
    const int done = current ? std::max(0, current->PNumPoint1 - 1) : 0;
    const int filled = total > 0 ? done * kBarWidth / total : 0;
    QString line = QLatin1Char('[') + QString(filled, QLatin1Char('=')) +
                   QString(kBarWidth - filled, QLatin1Char(' ')) + QStringLiteral("] ");
    line += PointText(s);
    line += QStringLiteral("  время ") + s.LTime.Text();
    if (countdown)
        line += QStringLiteral("  доп. ") + s.LTimeDec.Text();
    const session::CellGrid& g = s.GridTest;
    // The first row below the header holds the live values, place c in column c - 1. The width -9
    // pads on the right, so the line keeps its length as values change.
    const int row = g.FixedRows();
    if (g.RowCount() > row) {
        line += QStringLiteral("  |");
        for (int c = 1; c <= 3; ++c)
            if (s.Stend.inUse(c))
                line += QStringLiteral("  %1: %2").arg(c).arg(g.Text(c - 1, row), -9);
    }
    return line;
}

} // namespace provixm::runner
