#pragma once

#include "core/data/settingsaccessor.h"
#include "core/data/tdm.h"
#include "core/execution/fictivebinding.h"
#include "core/execution/handeditor.h"
#include "core/execution/mainwindowlifecycle.h"
#include "core/execution/mainwindowstate.h"
#include "core/execution/messagerules.h"
#include "core/execution/modesetup.h"
#include "core/execution/pointrows.h"
#include "core/execution/referencecheck.h"
#include "core/execution/runcontrol.h"
#include "core/execution/runjournal.h"
#include "core/execution/testwindowlifecycle.h"
#include "core/execution/testwindowstate.h"
#include "core/link/standlink.h"
#include "core/link/tmycomm.h"
#include "core/results/resultdispatcher.h"
#include "core/session/session.h"

#include <QObject>
#include <QString>
#include <memory>

namespace provixm::execution {

// One stand and one operator put together for a front end: the data module, the session, the
// serial port and stand link, the result handlers, the run control and the working-mode
// set-up, created in the program's order and wired to each other.
class StandController : public QObject {
    Q_OBJECT
public:
    // With the current user's settings of the program.
    explicit StandController(session::OperatorInterface& ui, QObject* parent = nullptr);
    // With settings of the caller's (tests, a profile of one's own).
    StandController(session::OperatorInterface& ui, data::SettingsAccessor& settings,
                    QObject* parent = nullptr);
    // With the stand behind another port than the serial one (tests run the whole program on a
    // stand in their own process); `Port()` then stays closed.
    StandController(session::OperatorInterface& ui, link::StandPort& standPort,
                    QObject* parent = nullptr);
    // Either given or not: without settings the current user's, without a port the serial one.
    StandController(session::OperatorInterface& ui, data::SettingsAccessor* settings,
                    link::StandPort* standPort, QObject* parent = nullptr);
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
    data::SettingsAccessor& Settings() { return settings_; }
    TestWindowLifecycle& TestWindow() { return testWindow_; }
    MainWindowState& MainWindow() { return mainWindow_; }
    MainWindowLifecycle& MainWindowLife() { return mainWindowLife_; }
    HandEditor& Hand() { return hand_; }
    RunJournal& Journal() { return journal_; }

    // Opens the database file and its start-up datasets; false after the operator was told.
    bool OpenDatabase(const QString& fileName = data::TDM::FileName);
    // Opens the port and resets the stand with ">", as the main window does when it is shown;
    // the stand's mode report then enables the working modes.
    bool Connect(const QString& portName);

    // The meter type or test program by its key (PIndex) or its name (PTip, PNameTable).
    bool SelectTip(const QString& keyOrName);
    // A program name is compared as ProgramName compares names; a name that several programs of
    // an older file share selects none, and `why` then names their keys.
    bool SelectTest(const QString& keyOrName, QString* why = nullptr);

    // The laboratory's uncertainty inputs and decision rule into the session.
    void LoadLaboratorySettings();

private:
    StandController(session::OperatorInterface& ui,
                    std::unique_ptr<data::SettingsAccessor> ownSettings,
                    data::SettingsAccessor* settings, link::StandPort* standPort,
                    QObject* parent);
    static bool SelectRow(data::Dataset& dataset, const QString& nameColumn,
                          const QString& keyOrName);

    std::unique_ptr<data::SettingsAccessor> ownSettings_;
    data::SettingsAccessor& settings_;
    session::Session session_;
    data::TDM tdm_;
    link::TMyComm port_;
    link::StandLink link_;
    MessageRules rules_;
    TestWindowState window_;
    MainWindowState mainWindow_;
    PointRows rows_;
    RunControl run_;
    results::ResultDispatcher dispatcher_;
    ModeSetup modes_;
    TestWindowLifecycle testWindow_;
    MainWindowLifecycle mainWindowLife_;
    HandEditor hand_;
    FictiveBinding fictive_;
    RunJournal journal_;
    ReferenceCheck references_;
};

} // namespace provixm::execution
