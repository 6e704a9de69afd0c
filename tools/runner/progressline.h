#pragma once

#include <QString>

namespace provixm::session {
class Session;
}

namespace provixm::runner {

// The runner's one-line progress: point n of N as a bar, the total time, the count-down of a
// warm-up or an additional test, and the live value of each place in use.
class ProgressLine {
public:
    // `countdown`: TTime is counting a warm-up or an additional test down.
    static QString Render(const session::Session& session, bool countdown);
    // "точка 3/10", or "прогрев" on the warm-up row.
    static QString PointText(const session::Session& session);
};

} // namespace provixm::runner
