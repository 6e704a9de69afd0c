#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace provixm::standsim {

// A timed action of a test scenario, read from a script file, one action a line:
//   <ms> silent | talk | garble <p> | drop <p> | send <type> <text> | raw <hex> |
//   error <code> [channel] | reset
// Times are milliseconds of real time since the simulator started; "#" starts a comment.
struct ScenarioAction {
    enum class Kind { Silent, Talk, Garble, Drop, Send, Raw, Error, Reset };
    qint64 AtMs = 0;
    Kind What = Kind::Talk;
    double Probability = 0;
    int Type = 8;
    QByteArray Bytes; // Windows-1251 text for send, raw bytes for raw
    int Code = 0;
    int Channel = 0;
};

class Scenario {
public:
    // Parses a script; on a bad line returns no value and names the line in `error`.
    static std::optional<QList<ScenarioAction>> parse(const QByteArray& script, QString* error);
};

} // namespace provixm::standsim
