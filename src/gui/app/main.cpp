// provixm: the operator's program of the test stand.
#include "app/provixmapp.h"
#include "app/singleinstance.h"
#include "app/tfmain.h"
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
    QApplication::setApplicationDisplayName(QStringLiteral("Korvant ProvixM v2.60"));
    ProvixmApp provixm;
    if (!provixm.Create())
        return 1;
    // Ended from outside (a signal, the session closing): the stand is brought back first.
    // Qt's quit would close the windows first and wait on their questions: exit does not.
    provixm.EndOnRequest([](int status) { QCoreApplication::exit(status); });
    provixm.Show();
    return app.exec();
}
