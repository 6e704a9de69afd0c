// provixm: the operator's program of the test stand.
#include "app/provixmapp.h"
#include "app/singleinstance.h"
#include "app/tfmain.h"
#include "execution/processend.h"
#include "execution/standcontroller.h"
#include "execution/stopsignals.h"
#include "reports_render/runtimedir.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    using provixm::gui::ProvixmApp;
    using provixm::gui::SingleInstance;
    ProvixmApp::UseDecimalPoint();
    // A session without its runtime folder gets a private one, not Qt's warning.
    provixm::reports_render::EnsureRuntimeDirectory();
    QApplication app(argc, argv);
    SingleInstance instance;
    if (!instance.TryLock()) {
        SingleInstance::ShowRefusal();
        return 0;
    }
    ProvixmApp::PrepareApplication(&app);
    ProvixmApp provixm;
    if (!provixm.Create())
        return 1;
    // Ended from outside (a signal, the session closing): the stand is brought back first.
    provixm::execution::StandController& c = provixm.Controller();
    provixm::execution::ProcessEnd end(c.Session(), c.Run(), c.Link(), [&provixm] {
        provixm.MainWindow()->close();
        QCoreApplication::quit();
    });
    provixm::execution::WatchStopSignals(&app, [&end] { end.Request(); });
    provixm.Show();
    return app.exec();
}
