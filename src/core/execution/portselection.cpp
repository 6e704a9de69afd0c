#include "execution/portselection.h"

#include "data/standsettings.h"
#include "execution/standcontroller.h"

namespace provixm::execution {

PortSelection::PortSelection(StandController& stand)
    : PortSelection(stand, link::PortList::SystemPorts()) {}

PortSelection::PortSelection(StandController& stand, const QStringList& listed)
    : stand_(stand), items_(link::PortList::Items(listed)) {
    portName_ = data::StandSettings::Load(stand_.Settings(), items_.value(0)).ComNo;
}

bool PortSelection::Apply(const QString& port) {
    if (port.isEmpty())
        return false;
    portName_ = port;
    data::StandSettings::WriteComNo(stand_.Settings(), portName_);
    stand_.Session().ShowNoConnection();
    stand_.Connect(portName_);
    return true;
}

} // namespace provixm::execution
