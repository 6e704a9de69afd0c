#pragma once

#include "core/data/tdm.h"
#include "gui/app/dialogoperator.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QCoreApplication;

namespace provixm::data {
class SettingsAccessor;
}
namespace provixm::link {
class StandPort;
}
namespace provixm::execution {
class ProcessEnd;
class UnfinishedTestOffer;
class StandController;
} // namespace provixm::execution

namespace provixm::gui {

class TFMain;
class TFPort;
class TFTest;
class TFInitReport;

// The program put together as main() starts it: the operator's dialogs, the stand controller
// with its data module, then the main window. Tests build the whole program through it.
class ProvixmApp : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString databaseFile = data::TDM::FileName;
        // The settings of the current user when none are given.
        data::SettingsAccessor* settings = nullptr;
        // The serial port when none is given; tests give the simulator's stand in their own
        // process. It outlives the program object.
        link::StandPort* standPort = nullptr;
    };

    // Numbers are shown and read with "." whatever the desktop's regional settings.
    static void UseDecimalPoint();
    // Once the application exists: Qt's own dialogs in Russian, and the desktop entry that gives
    // the taskbar the application title. Window titles stay the windows' own captions.
    static void PrepareApplication(QCoreApplication* app);

    explicit ProvixmApp(Options options);
    ProvixmApp();
    ~ProvixmApp() override;

    // The data module first (its failure has been told to the operator: false, the program
    // ends), then the main window.
    bool Create();
    // Shows the main window; its first showing opens the remembered port and resets the stand.
    void Show();
    // Asked to end from outside (a signal, the session closing), the program stops a running
    // test, brings the stand back and calls `exit` with 0, answering no question on the way; an
    // unarchived test is named on the error output. False when the requests cannot be watched.
    bool EndOnRequest(std::function<void(int)> exit);

    execution::StandController& Controller() { return *controller_; }
    TFMain* MainWindow() { return main_.get(); }
    DialogOperator& Operator() { return operator_; }
    TFPort* PortDialog() { return port_.get(); }
    TFTest* TestWindow() { return test_; }
    TFInitReport* ReportWindow() { return report_; }

private:
    Options options_;
    DialogOperator operator_;
    std::unique_ptr<execution::StandController> controller_;
    std::unique_ptr<TFMain> main_;
    // Made with the main window: its port list is read once, at start.
    std::unique_ptr<TFPort> port_;
    // Made with the main window, which owns it: shown for each working mode started.
    TFTest* test_ = nullptr;
    // "Работа с данными", made with the main window, which owns it.
    TFInitReport* report_ = nullptr;
    execution::ProcessEnd* end_ = nullptr;
    // A test the run journal shows unfinished, offered once the stand has answered.
    execution::UnfinishedTestOffer* offer_ = nullptr;
    std::function<void(int)> exit_;
};

} // namespace provixm::gui
