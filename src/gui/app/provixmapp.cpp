#include "gui/app/provixmapp.h"

#include "core/execution/processend.h"
#include "core/execution/standcontroller.h"
#include "core/execution/stopsignals.h"
#include "core/execution/testwindowlifecycle.h"
#include "core/execution/unfinishedtestoffer.h"
#include "core/labarchive/labarchiveservice.h"
#include "core/reports/signrights.h"
#include "gui/app/aboutbox.h"
#include "gui/app/logindialog.h"
#include "gui/app/qttranslations.h"
#include "gui/app/tfmain.h"
#include "gui/execution/tftest.h"
#include "gui/link/tfport.h"
#include "gui/reports/tfinitreport.h"
#include "gui/reports/tfinput.h"
#include "gui/reports/tfprotocolsetup.h"
#include "gui/resources/programicons.h"
#include "gui/widgets/resultchart.h"
#include "gui/widgets/resultpages.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QTextStream>

namespace provixm::gui {

void ProvixmApp::UseDecimalPoint() {
    QLocale::setDefault(QLocale::c());
}

void ProvixmApp::PrepareApplication(QCoreApplication* app) {
    QtTranslations::Load(app);
    QGuiApplication::setDesktopFileName(QStringLiteral("provixm"));
}

ProvixmApp::ProvixmApp() : ProvixmApp(Options{}) {}

ProvixmApp::ProvixmApp(Options options) : options_(std::move(options)) {
    UseDecimalPoint();
    controller_ = std::make_unique<execution::StandController>(operator_, options_.settings,
                                                               options_.standPort);
}

ProvixmApp::~ProvixmApp() {
    // The windows go before the controller whose state they show; the test window with the main
    // window that owns it.
    port_.reset();
    main_.reset();
}

bool ProvixmApp::Create() {
    if (!controller_->OpenDatabase(options_.databaseFile))
        return false;
    // Once the file holds accounts, nothing opens before a login; cancelled, the program ends.
    data::TDM& tdm = controller_->Data();
    tdm.user().load(tdm.database());
    if (tdm.user().loginRequired()) {
        LoginDialog login(tdm.database(), tdm.user());
        if (login.exec() != QDialog::Accepted)
            return false;
    }
    reports::SignRights::SetActive(tdm.user());
    // Archived tests go on to the laboratory archive from a thread of their own, when one is set.
    labarchive::LabArchiveService::StartFromSettings(controller_->Settings(), options_.databaseFile,
                                                     this);
    main_ = std::make_unique<TFMain>(*controller_);
    main_->setWindowIcon(ProgramIcons::Program());
    port_ = std::make_unique<TFPort>(*controller_, main_.get());
    main_->SetPortName([this] { return port_->PortName(); });
    operator_.setOwner(main_.get());
    operator_.setReadingsDialog([this](const session::ReadingsRequest& request) {
        // Over the window of the running test: the main window stays where it is.
        TFInput dialog(operator_, operator_.owner() ? operator_.owner() : main_.get());
        return dialog.Ask(request);
    });
    TFMain* main = main_.get();
    test_ = new TFTest(*controller_, main);
    test_->SetResultPages(new ResultPages(controller_->Session(), test_),
                          new ResultChart(controller_->Session(), controller_->Settings(), test_));
    connect(main, &TFMain::testWindowRequested, test_, &TFTest::ShowForMode);
    connect(test_, &TFTest::dialogOwnerChanged, this,
            [this](QWidget* owner) { operator_.setOwner(owner); });
    connect(test_, &TFTest::trafficLogToggled, main, &TFMain::ToggleMemo);
    offer_ = new execution::UnfinishedTestOffer(
        *controller_, [main](session::WorkingMode mode) { return main->StartMode(mode); }, this);
    offer_->Watch();
    // The template folder is the one below the working directory at start.
    report_ = new TFInitReport(*controller_, QDir::currentPath(), main);
    controller_->TestWindow().OpenReportWindow = [this] {
        report_->control().setArchiveRequested(controller_->TestWindow().ArchiveRequested());
        report_->exec();
    };
    connect(main, &TFMain::portDialogRequested, this, [this] { port_->exec(); });
    connect(main, &TFMain::protocolSetupRequested, this, [this] {
        if (!TFProtocolSetup::permitted(controller_->Data(), main_.get()))
            return;
        TFProtocolSetup dialog(controller_->Data(), main_.get());
        dialog.exec();
    });
    connect(main, &TFMain::aboutRequested, this, [this] {
        AboutBox dialog(main_.get());
        dialog.exec();
    });
    return true;
}

void ProvixmApp::Show() {
    main_->show();
}

bool ProvixmApp::EndOnRequest(std::function<void(int)> exit) {
    exit_ = std::move(exit);
    execution::StandController& c = *controller_;
    end_ = new execution::ProcessEnd(
        c.Session(), c.Run(), c.Link(),
        [this] {
            if (controller_->TestWindow().ArchiveQuestionDue())
                QTextStream(stderr) << "provixm: тест не сохранен в архив\n";
            // An unarchived test stays in the run journal, to be continued.
            controller_->TestWindow().KeepUnfinishedTest();
            // The test window closes without its questions, then the main window saves its
            // settings.
            if (test_)
                test_->close();
            main_->close();
            exit_(0);
        },
        this);
    return execution::WatchStopSignals(this, [this] {
        operator_.setUnattended();
        end_->Request();
    });
}

} // namespace provixm::gui
