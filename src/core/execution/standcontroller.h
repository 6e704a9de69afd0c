#pragma once

#include "data/tdm.h"
#include "execution/messagerules.h"
#include "execution/modesetup.h"
#include "execution/pointrows.h"
#include "execution/runcontrol.h"
#include "execution/testwindowstate.h"
#include "link/standlink.h"
#include "link/tmycomm.h"
#include "results/resultdispatcher.h"
#include "session/session.h"

#include <QObject>
#include <QString>

namespace provixm::execution {

// One stand and one operator put together for a front end: the data module, the session, the
// serial port and stand link, the result handlers, the run control and the working-mode
// set-up, created in the program's order and wired to each other.
class StandController : public QObject {
    Q_OBJECT
public:
    explicit StandController(session::OperatorInterface& ui, QObject* parent = nullptr);
    ~StandController() override;

    data::TDM& Data() { return tdm_; }
    session::Session& Session() { return session_; }
    link::TMyComm& Port() { return port_; }
    link::StandLink& Link() { return link_; }
    MessageRules& Rules() { return rules_; }
    results::ResultDispatcher& Results() { return dispatcher_; }
    TestWindowState& Window() { return window_; }
    PointRows& Rows() { return rows_; }
    RunControl& Run() { return run_; }
    ModeSetup& Modes() { return modes_; }

    // Opens the database file and its start-up datasets; false after the operator was told.
    bool OpenDatabase(const QString& fileName = data::TDM::FileName);
    // Opens the port and resets the stand with ">", as the main window does when it is shown;
    // the stand's mode report then enables the working modes.
    bool Connect(const QString& portName);

    // The meter type or test program by its key (PIndex) or its name (PTip, PNameTable).
    bool SelectTip(const QString& keyOrName);
    bool SelectTest(const QString& keyOrName);

private:
    static bool SelectRow(data::Dataset& dataset, const QString& nameColumn,
                          const QString& keyOrName);

    session::Session session_;
    data::TDM tdm_;
    link::TMyComm port_;
    link::StandLink link_;
    MessageRules rules_;
    TestWindowState window_;
    PointRows rows_;
    RunControl run_;
    results::ResultDispatcher dispatcher_;
    ModeSetup modes_;
};

} // namespace provixm::execution
