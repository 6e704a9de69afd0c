#pragma once

#include "core/session/controlstate.h"
#include "core/session/regime.h"
#include "core/session/textstate.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <optional>

namespace provixm::execution {

// The panels of the test window that the set-up routines and the run control show, hide, lock
// and unlock, with the main window's place list CBUseCh (the run control ticks "Место 1" too).
// Enabled states are ControlStates named as the window names them; visibility is plain data
// announced by changed().
class TestWindowState : public QObject {
    Q_OBJECT
public:
    explicit TestWindowState(QObject* parent = nullptr) : QObject(parent) {}

    // "Место 1".."Место 3" of the main window's CBUseCh.
    std::array<bool, 3> CBUseCh{};

    // Window caption: "Режим регулировки", "Поверка" or "Ручной режим".
    session::TextState Caption{"TFTestCaption"};

    // Locked while a test runs.
    session::ControlState RGReg{"RGReg"};
    session::ControlState PRGOut{"PRGOut"};
    session::ControlState PHMistakeCH{"PHMistakeCH"};
    session::ControlState PHMistakePR{"PHMistakePR"};
    session::ControlState PHKalib{"PHKalib"};
    session::ControlState BView{"BView"};
    session::ControlState DBFregOut{"DBFregOut"};

    // Visibility of the tool bar groups and the parameter areas.
    bool PTimeVisible = true;
    bool PNavigatorVisible = true;
    bool GBParamPreobrVisible = false;
    bool GBTimeVisible = false;
    bool PHandVisible = false;
    bool PMistakeVisible = true;
    bool GridTestVisible = true;
    bool RGTimePreobrVisible = false;
    // The regime panel shown (PHPower .. PHEnergy), none when no regime is checked.
    std::optional<session::Regime> RegimePanel;

    // Columns of the program grid DBGrid.
    bool ColumnPCountMeasure = true;
    bool ColumnPTimeS = true;
    bool ColumnPMeasureMax = true;
    bool ColumnPMeasureMin = true;

    // "Выход телеметрии счетчика": two choices, three in manual mode.
    QStringList OutTelemChoices;
    // The page shown (0 control, 1 point table, 2 chart), the view toggle, and the height the
    // source parameters group returns to when the window closes.
    int Page = 0;
    bool BViewDown = false;
    int GBParamHeight = 223;

    // Lowest current percentage of the manual edit DBPerTok for the checked regime.
    double DBPerTokMinimum = 0;

    // The manual row (THand column → value) as the stand was last given it with ▶ in the
    // manual test; none before the first ▶. See HandPending.
    std::optional<QVariantMap> HandSent;

    void NotifyChanged() { emit changed(); }

signals:
    void changed();
};

} // namespace provixm::execution
