#pragma once

#include "core/session/controlstate.h"
#include "core/session/textstate.h"

#include <QObject>
#include <QString>

namespace provixm::execution {

// The main window's test configuration panel as the window shows it: the texts of the two
// selectors, what is visible or enabled, the delay before measurement. The places "Место 1".."Место
// 3" are TestWindowState::CBUseCh, which the run control ticks as well.
class MainWindowState : public QObject {
    Q_OBJECT
public:
    explicit MainWindowState(QObject* parent = nullptr) : QObject(parent) {}

    // The current directory at start, where the database viewer is looked for.
    QString ProgramDir;

    // The shown texts of the meter type and test program selectors; empty when the stored
    // choice no longer exists.
    session::TextState DBTipF{"DBTipF"};
    session::TextState DBLTest{"DBLTest"};

    // LTable and CBUseCh are shown for meters only; notebook page 0 for meters, 1 for
    // converters.
    bool CBUseChVisible = true;
    int NotebookPage = 0;

    // "Задержка перед измерением": the box (checked) and the seconds edit (enabled with it).
    session::ControlState EHTipCH{"EHTipCH"};
    session::ControlState EHCountSec{"EHCountSec", false};
    int CountSec = 1;

    // The warm-up fields are enabled exactly when "Тест прогрева" is switched on.
    session::ControlState DBTimeSProg{"DBTimeSProg", false};
    session::ControlState DBperUProg{"DBperUProg", false};
    session::ControlState DBPerIProg{"DBPerIProg", false};

    void NotifyChanged() { emit changed(); }

signals:
    void changed();
};

} // namespace provixm::execution
