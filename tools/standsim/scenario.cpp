/*
 * Turns a script's text into a list of timed actions, in the order of the lines and without
 * sorting by time. Each line loses its comment, is split into words and is checked by its verb.
 * The first bad line ends the parse, and the actions read so far are dropped.
 */
#include "scenario.h"

#include "core/link/cp1251.h"

#include <QString>
#include <QStringList>

namespace provixm::standsim {

std::optional<QList<ScenarioAction>> Scenario::parse(const QByteArray& script, QString* error) {
    QList<ScenarioAction> actions;
    const QStringList lines = QString::fromUtf8(script).split('\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        const int hash = line.indexOf('#');
        // The cut comes before the verb is known, so the text of a send cannot hold "#".
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QStringList w = line.split(' ', Qt::SkipEmptyParts);
        auto fail = [&](const char* why) {
            if (error)
                *error = QStringLiteral("script line %1: %2").arg(n + 1).arg(QLatin1String(why));
            return std::nullopt;
        };
        ScenarioAction a;
        bool ok = false;
        a.AtMs = w[0].toLongLong(&ok);
        if (!ok || a.AtMs < 0 || w.size() < 2)
            return fail("expected <ms> <action>");
        const QString verb = w[1].toLower();
        if (verb == "silent") {
            a.What = ScenarioAction::Kind::Silent;
        } else if (verb == "talk") {
            a.What = ScenarioAction::Kind::Talk;
        } else if (verb == "reset") {
            a.What = ScenarioAction::Kind::Reset;
        } else if (verb == "garble" || verb == "drop") {
            a.What = verb == "garble" ? ScenarioAction::Kind::Garble : ScenarioAction::Kind::Drop;
            // A missing argument leaves ok true from the time above, so the -1 is what makes the
            // check fail.
            a.Probability = w.size() > 2 ? w[2].toDouble(&ok) : -1;
            if (!ok || a.Probability < 0 || a.Probability > 1)
                return fail("expected a probability from 0 to 1");
        } else if (verb == "send") {
            a.What = ScenarioAction::Kind::Send;
            a.Type = w.size() > 2 ? w[2].toInt(&ok) : -1;
            // FrameMessage sends '0' + type, so 79 gives 127, the last 7-bit value.
            if (!ok || a.Type < 0 || a.Type > 79)
                return fail("expected a message type");
            // The search starts after the verb, since the time may hold the same digits as the
            // type. Cutting the line instead of joining words keeps inner spaces: "800 send 8 C1
            // 2" sends "C1  2".
            const int start = line.indexOf(w[2], line.indexOf(w[1]) + w[1].size()) + w[2].size();
            a.Bytes = link::encodeCp1251(line.mid(start).trimmed());
        } else if (verb == "raw") {
            a.What = ScenarioAction::Kind::Raw;
            // Words are joined first, so "0d 0a" and "0d0a" give the same two bytes.
            a.Bytes = QByteArray::fromHex(w.mid(2).join(QString()).toLatin1());
            if (a.Bytes.isEmpty())
                return fail("expected hex bytes");
        } else if (verb == "error") {
            a.What = ScenarioAction::Kind::Error;
            a.Code = w.size() > 2 ? w[2].toInt(&ok) : 0;
            if (!ok || a.Code < 1 || a.Code > 18)
                return fail("expected an error code from 1 to 18");
            a.Channel = w.size() > 3 ? w[3].toInt(&ok) : 0;
            if (!ok || a.Channel < 0 || a.Channel > 3)
                return fail("expected a channel from 0 to 3");
        } else {
            return fail("unknown action");
        }
        actions.append(a);
    }
    return actions;
}

} // namespace provixm::standsim
