#pragma once

#include "execution/standstate.h"
#include "link/timescale.h"
#include "session/operatorinterface.h"
#include "session/tstend.h"

#include <QObject>
#include <array>

namespace provixm::session {

// The shared state of one stand and one operator: what the original kept in its main window
// and read from every other window. Front ends mirror it; tests read it directly.
class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(OperatorInterface& ui, QObject* parent = nullptr)
        : QObject(parent), ui_(ui) {}

    OperatorInterface& ui() const { return ui_; }

    // 0 none, 1 adjustment, 2 automatic verification, 3 manual.
    int WorkingMode = 0;
    // Which result handler takes the stand's type-8 messages (0 none .. 9).
    int ResultKind = 0;
    // 3 in manual mode, else the PMode of the point being run.
    int CurrentPointMode = 0;
    // PMode of the current row of the point table (the re-request timer reads it).
    int CurrentRowMode = 0;

    TStend Stend;
    execution::StandState StandState;
    std::array<bool, 3> ChannelError{};

    // Stand-reported flags, kept from the last message that named them.
    bool SceiActive = false;
    bool SpsMode = false;

    // A test is running: the test window's mistake panel is disabled.
    bool TestRunning = false;
    // The additional test (sensitivity or creep) has ended.
    bool ExtraTestFinished = false;
    // Warm-up duration in seconds (the "Время прогрева" value), started by the "CE" reply.
    int WarmUpSeconds = 0;

    // Delay before each measurement, from the test configuration panel.
    bool DelayBeforeMeasurement = false;
    int DelaySeconds = 1;

    link::TimeScale Time;

private:
    OperatorInterface& ui_;
};

} // namespace provixm::session
