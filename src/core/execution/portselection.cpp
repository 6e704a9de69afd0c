/*
 * Holds the offered ports and the chosen name, and moves the stand's link to another port on
 * request. The name comes from the saved setting, or from the first listed port when none is
 * saved. Apply tries a port on a temporary link before it saves the name and reconnects, so a
 * failed try leaves both as they were.
 */
#include "core/execution/portselection.h"

#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"
#include "core/data/standsettings.h"
#include "core/execution/standcontroller.h"
#include "core/link/tmycomm.h"

namespace provixm::execution {

PortSelection::PortSelection(StandController& stand, Lister lister)
    : stand_(stand), lister_(std::move(lister)) {
    if (stand_.Settings().ValueExists(data::settingkeys::confStend, data::settingkeys::ComNo))
        portName_ = data::StandSettings::Load(stand_.Settings(), QString()).ComNo;
    else {
        List();
        // An empty list gives an empty name here.
        portName_ = items_.value(0);
    }
}

PortSelection::PortSelection(StandController& stand, const QStringList& listed)
    : PortSelection(stand, [listed] { return listed; }) {
    List();
}

bool PortSelection::List() {
    QStringList items = link::PortList::Items(lister_());
    if (items == items_)
        return false;
    items_ = std::move(items);
    return true;
}

bool PortSelection::CanOpen(const QString& port) const {
    // A port the link already holds is accepted without a trial, because opening it a second time
    // could fail.
    link::TMyComm& link = stand_.Port();
    if (link.Connected() && link.ComNo() == port)
        return true;
    link::TMyComm trial;
    trial.setStandDefaults();
    trial.SetComNo(port);
    trial.Open();
    const bool opened = trial.Connected();
    trial.Close();
    return opened;
}

bool PortSelection::Apply(const QString& port) {
    if (port.isEmpty())
        return false;
    // The new port is tried before the working link is let go.
    if (!CanOpen(port)) {
        stand_.Session().ui().showMessage(
            QStringLiteral("COM порт не доступен. Выберите другой порт"));
        return false;
    }
    portName_ = port;
    data::StandSettings::WriteComNo(stand_.Settings(), portName_);
    stand_.Session().showNoConnection();
    stand_.Connect(portName_);
    return true;
}

} // namespace provixm::execution
