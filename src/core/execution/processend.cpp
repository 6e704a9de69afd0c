/*
 * Ends the program more directly with each request. The first waits for the stop sequence and an
 * idle link, the second resets the stand, and the third quits at once. All paths meet in QuitOnce,
 * since an earlier wait may still finish after a later request.
 */
#include "processend.h"

#include "core/execution/runcontrol.h"
#include "core/link/linkidlewait.h"
#include "core/link/standlink.h"
#include "core/session/session.h"

namespace provixm::execution {

namespace {
// Real time allowed for the closing ">" to go out.
constexpr int kLastBytesMs = 1000;
} // namespace

ProcessEnd::ProcessEnd(session::Session& session, RunControl& run, link::StandLink& link,
                       std::function<void()> quit, QObject* parent)
    : QObject(parent), session_(session), run_(run), link_(link), quit_(std::move(quit)) {}

void ProcessEnd::Request() {
    ++requests_;
    if (requests_ == 1) {
        if (session_.AStop.Enabled())
            run_.AStopExecute();
        // With no stop under way there is no stop sequence to wait for.
        if (!run_.Stopping())
            return QuitOnce();
        connect(&run_, &RunControl::stopSequenceDone, this, [this] {
            link::WhenLinkIdle(this, link_, kLastBytesMs, [this] { QuitOnce(); });
        });
        return;
    }
    if (requests_ == 2)
        return link::ResetStandThenEnd(this, link_, [this] { QuitOnce(); });
    QuitOnce();
}

void ProcessEnd::QuitOnce() {
    if (quitting_)
        return;
    // Set before the call, so that a request made during quit_ returns at once.
    quitting_ = true;
    quit_();
}

} // namespace provixm::execution
