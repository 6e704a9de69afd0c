#pragma once

#include <QByteArray>

namespace provixm::session {
class Session;
class TestControl;
} // namespace provixm::session

namespace provixm::results {

// The meters' errors at an error point, one message per measurement and channel: statistics
// with the worst value, live display, point table, manual tables and chart, and in automatic
// verification the move to the next point once every active meter has its measurements.
class ErrorResultHandler {
public:
    ErrorResultHandler(session::Session& session, session::TestControl& control)
        : session_(session), control_(control) {}

    void HandleErrorResult(const QByteArray& payload);

private:
    void ShowManual(int c);
    void ShowInPointTable(int c, int p);
    void CheckCompletion(int p);

    session::Session& session_;
    session::TestControl& control_;
};

} // namespace provixm::results
