/*
 * Gathers the error codes the stand sends during a run, merging repeats so that the operator sees
 * a line once while the JSON list keeps the count. Record fills the entries and Json writes them
 * out in the same order.
 */
#include "standerrorlog.h"

#include "core/link/standerrortexts.h"
#include "core/session/session.h"

#include <QJsonObject>

namespace provixm::runner {

std::optional<QString> StandErrorLog::Record(const session::Session& session, int code,
                                             int channel) {
    const data::TestPoint* current = session.Points.Current();
    const int point = current ? current->PNumPoint1 : 0;
    // Point, place and code must all match to count as a repeat, so the same error at the next
    // point is announced again.
    for (Entry& e : entries_) {
        if (e.Point == point && e.Place == channel && e.Code == code) {
            ++e.Count;
            return std::nullopt;
        }
    }
    entries_.push_back({point, channel, code, 1});
    QString where = QStringLiteral("Точка %1").arg(point);
    // The point moves behind the place in lower case: place 2 at point 5 gives "Место 2, точка 5".
    if (channel != 0)
        where = QStringLiteral("Место %1, ").arg(channel) + where.toLower();
    return where + QStringLiteral(": ") + link::StandErrorTexts(code).trimmed();
}

QJsonArray StandErrorLog::Json() const {
    QJsonArray list;
    for (const Entry& e : entries_)
        list.append(
            QJsonObject{{QStringLiteral("point"), e.Point},
                        {QStringLiteral("place"), e.Place},
                        {QStringLiteral("code"), e.Code},
                        {QStringLiteral("text"), QStringLiteral("Err%1").arg(e.Code)},
                        {QStringLiteral("message"), link::StandErrorTexts(e.Code).trimmed()},
                        {QStringLiteral("count"), e.Count}});
    return list;
}

} // namespace provixm::runner
