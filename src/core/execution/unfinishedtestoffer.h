#pragma once

#include "core/session/workingmode.h"

#include <QObject>
#include <functional>
#include <memory>

namespace provixm::execution {

class JournalResume;
class StandController;

// At the desktop program's start, once the stand has answered its reset: a test the run journal
// shows unfinished is offered for continuation. Taken, the test window opens on it with its
// finished points, and the next start goes on at the first unfinished one. Declined, the test
// can be archived as it stands or, after a confirmation, discarded; otherwise it is kept.
class UnfinishedTestOffer : public QObject {
    Q_OBJECT
public:
    // `openTestWindow` starts the working mode and shows the test window; false when refused.
    UnfinishedTestOffer(StandController& controller,
                        std::function<bool(session::WorkingMode)> openTestWindow,
                        QObject* parent = nullptr);
    ~UnfinishedTestOffer() override;

    // The offer is made once, the first time the stand reports its mode.
    void Watch();
    // Offers the unfinished test, if there is one.
    void Offer();

private:
    // The test window open on the journal's test, its finished points shown.
    bool Restore();
    void AskDiscard();

    StandController& c_;
    std::function<bool(session::WorkingMode)> openTestWindow_;
    std::unique_ptr<JournalResume> resume_;
    bool offered_ = false;
};

} // namespace provixm::execution
