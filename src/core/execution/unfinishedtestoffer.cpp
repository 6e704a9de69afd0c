/*
 * Waits for the stand to enable AHand, then leads the operator through up to three questions about
 * the journal's unfinished test: continue, archive, discard. The first two answers both go through
 * Restore, which rebuilds the test in the window; when that fails, the discard question follows.
 */
#include "core/execution/unfinishedtestoffer.h"

#include "core/execution/journalresume.h"
#include "core/execution/standcontroller.h"

#include <QTimer>

namespace provixm::execution {

namespace {
const QString kConfirm = QStringLiteral("Подтверждение");
} // namespace

UnfinishedTestOffer::UnfinishedTestOffer(StandController& controller,
                                         std::function<bool(session::WorkingMode)> openTestWindow,
                                         QObject* parent)
    : QObject(parent), c_(controller), openTestWindow_(std::move(openTestWindow)) {}

// Defined here because JournalResume is complete only in this file, and unique_ptr needs that to
// delete it.
UnfinishedTestOffer::~UnfinishedTestOffer() = default;

void UnfinishedTestOffer::Watch() {
    connect(&c_.Session().AHand, &session::ControlState::enabledChanged, this, [this](bool on) {
        if (!on || offered_)
            return;
        // Set before the call is queued, so AHand switching off and on again meanwhile queues no
        // second offer.
        offered_ = true;
        // Asked from the event loop, not from inside the stand's message handling.
        QTimer::singleShot(0, this, &UnfinishedTestOffer::Offer);
    });
}

void UnfinishedTestOffer::Offer() {
    QSqlDatabase db = c_.Data().database();
    const std::optional<data::RunJournalStore::Header> header =
        data::RunJournalStore::Unfinished(db);
    if (!header)
        return;
    // Kept in a member because the continuation below runs after Offer has returned and still uses
    // it.
    resume_ = std::make_unique<JournalResume>(c_, *header);
    session::OperatorInterface& ui = c_.Session().ui();
    if (ui.askYesNo(resume_->OfferText(), kConfirm, session::MessageIcon::Question)) {
        if (!Restore())
            return AskDiscard();
        // Nothing starts yet: the callback is only handed over, and this object must exist for as
        // long as it can be called.
        c_.Run().ContinueAtNextStart([this] { resume_->Start(); });
        return;
    }
    if (ui.askYesNo(QStringLiteral("Сохранить незавершенный тест в архив? Точки, которые не "
                                   "проводились, будут отмечены \"Не проводился\"."),
                    kConfirm, session::MessageIcon::Question)) {
        if (!Restore())
            return AskDiscard();
        c_.TestWindow().OpenArchive();
        return;
    }
    AskDiscard();
}

// The order is Configure, open the window, Prepare. A failure of the first or last is shown with
// its reason; a refused window gives no message here.
bool UnfinishedTestOffer::Restore() {
    session::OperatorInterface& ui = c_.Session().ui();
    QString why;
    if (!resume_->Configure(&why)) {
        ui.showMessage(why);
        return false;
    }
    const auto mode = session::WorkingModeFromNumber(
        resume_->Header().Setup.value(QStringLiteral("workingMode")).toInt());
    if (!openTestWindow_(mode))
        return false;
    if (!resume_->Prepare(&why)) {
        ui.showMessage(why);
        return false;
    }
    session::Session& s = c_.Session();
    // Old results and the table are cleared before ShowRestored; clearing afterwards would wipe
    // the finished points just put back.
    s.ResetAllResults();
    s.LayoutGridTestWithHeaders();
    s.ClearPointTable();
    resume_->ShowRestored();
    // The test stands as a stopped one does: it can be reported and archived as it is.
    s.AReport.SetEnabled(true);
    return true;
}

void UnfinishedTestOffer::AskDiscard() {
    session::OperatorInterface& ui = c_.Session().ui();
    // Answering no leaves the journal entry as it is, so a later Offer can find the test again.
    if (!ui.askYesNo(QStringLiteral("Удалить незавершенный тест? Его результаты будут потеряны."),
                     kConfirm, session::MessageIcon::Warning))
        return;
    QSqlDatabase db = c_.Data().database();
    QString error;
    // The entry is closed with the state Abandoned; the operator hears of it only when that fails.
    if (!data::RunJournalStore::Close(db, data::RunJournalStore::State::Abandoned, &error))
        ui.showError(QStringLiteral("Незавершенный тест не удален: ") + error,
                     QStringLiteral("Ошибка"));
}

} // namespace provixm::execution
