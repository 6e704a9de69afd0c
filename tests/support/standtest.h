#pragma once

#include "core/execution/standcontroller.h"
#include "datafixture.h"

namespace provixm::execution::test {

// A stand controller over a fresh sample database file (no port): the data module, the session,
// the test window state and the working-mode set-up, wired as a front end gets them.
class StandTest : public data::test::DataTest {
protected:
    void openStand() {
        stand_ = std::make_unique<StandController>(ui_);
        ASSERT_TRUE(stand_->OpenDatabase(file_));
    }

    data::Dataset& hand() { return stand_->Data().ADOHand(); }
    session::Session& session() { return stand_->Session(); }

    // What the file holds for a column of the manual parameters row.
    QVariant stored(const QString& column) {
        data::test::SideConnection side(file_);
        return side.scalar(QStringLiteral("select %1 from THand").arg(column));
    }

    // Starts working mode 1, 2 or 3 with place 1 on the named meter type and test program.
    bool startMode(int mode, const QString& tip, const QString& test = QStringLiteral("Поверка")) {
        if (!stand_->SelectTip(tip) || !stand_->SelectTest(test))
            return false;
        stand_->Window().SetCBUseCh({true, false, false});
        ModeSetup& m = stand_->Modes();
        return mode == 1   ? m.AAutoRegulExecute()
               : mode == 2 ? m.AAutoMistakeExecute()
                           : m.AHandExecute();
    }

    std::unique_ptr<StandController> stand_;
};

} // namespace provixm::execution::test
