// provixm: the operator's program of the test stand.
#include "core/execution/standcontroller.h"
#include "gui/app/provixmapp.h"
#include "gui/app/singleinstance.h"
#include "gui/app/startoptions.h"
#include "gui/app/tfmain.h"
#include "reports_render/runtimedir.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    using provixm::gui::ProvixmApp;
    using provixm::gui::SingleInstance;
    ProvixmApp::UseDecimalPoint();
    // A session without its runtime folder gets a private one, not Qt's warning.
    provixm::reports_render::EnsureRuntimeDirectory();
    QApplication app(argc, argv);
    QString why;
    const std::optional<provixm::gui::StartOptions> options =
        provixm::gui::StartOptions::Parse(QApplication::arguments(), &why);
    if (!options) {
        fprintf(stderr, "provixm: %s\n%s", qPrintable(why),
                qPrintable(provixm::gui::StartOptions::Usage()));
        return 2;
    }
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
    provixm.Controller().Session().Time.factor = options->TimeScale;
    // Qt's quit would close the windows first and wait on their questions: exit does not.
    provixm.EndOnRequest([](int status) { QCoreApplication::exit(status); });
    provixm.Show();
    return app.exec();
}
