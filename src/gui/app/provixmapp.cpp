#include "app/provixmapp.h"

#include "app/tfmain.h"
#include "data/standsettings.h"
#include "execution/standcontroller.h"

#include <QLocale>
#include <QSerialPortInfo>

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
    // The window goes before the controller whose state it shows.
    main_.reset();
}

bool ProvixmApp::Create() {
    if (!controller_->OpenDatabase(options_.databaseFile))
        return false;
    main_ = std::make_unique<TFMain>(*controller_);
    main_->SetPortName([this] { return RememberedPort(); });
    operator_.SetOwner(main_.get());
    return true;
}

void ProvixmApp::Show() {
    main_->show();
}

QString ProvixmApp::RememberedPort() const {
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    const QString first = ports.isEmpty() ? QString() : ports.first().portName();
    return data::StandSettings::Load(controller_->Settings(), first).ComNo;
}

} // namespace provixm::gui
