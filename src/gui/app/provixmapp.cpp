#include "app/provixmapp.h"

#include "app/aboutbox.h"
#include "app/tfmain.h"
#include "link/tfport.h"
#include "reports/tfinput.h"
#include "reports/tfprotocolsetup.h"
#include "resources/programicons.h"
#include "execution/standcontroller.h"

#include <QLocale>

namespace provixm::gui {

void ProvixmApp::UseDecimalPoint() {
    QLocale::setDefault(QLocale::c());
}

ProvixmApp::ProvixmApp() : ProvixmApp(Options{}) {}

ProvixmApp::ProvixmApp(Options options) : options_(std::move(options)) {
    UseDecimalPoint();
    controller_ = options_.settings
                      ? std::make_unique<execution::StandController>(operator_, *options_.settings)
                      : std::make_unique<execution::StandController>(operator_);
}

ProvixmApp::~ProvixmApp() {
    // The windows go before the controller whose state they show.
    port_.reset();
    main_.reset();
}

bool ProvixmApp::Create() {
    if (!controller_->OpenDatabase(options_.databaseFile))
        return false;
    main_ = std::make_unique<TFMain>(*controller_);
    main_->setWindowIcon(ProgramIcons::Program());
    port_ = std::make_unique<TFPort>(*controller_, main_.get());
    main_->SetPortName([this] { return port_->PortName(); });
    operator_.SetOwner(main_.get());
    operator_.SetReadingsDialog([this](const session::ReadingsRequest& request) {
        TFInput dialog(operator_, main_.get());
        return dialog.Ask(request);
    });
    TFMain* main = main_.get();
    connect(main, &TFMain::portDialogRequested, this, [this] { port_->exec(); });
    connect(main, &TFMain::protocolSetupRequested, this, [this] {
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

} // namespace provixm::gui
