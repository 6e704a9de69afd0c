#pragma once

#include "link/portlist.h"

#include <QString>
#include <QStringList>

namespace provixm::execution {

class StandController;

// The port dialog's state and its OK: the items offered, the port name read from "ComNo" at
// creation (the first item when none is remembered), and the reconnection to a chosen port.
class PortSelection {
public:
    // Over the ports the system lists now; the list is not read again while the program runs.
    explicit PortSelection(StandController& stand);
    PortSelection(StandController& stand, const QStringList& listed);

    const QStringList& Items() const { return items_; }
    // The port the link opens: remembered, or the first item for a fresh profile.
    const QString& PortName() const { return portName_; }
    // What the dialog shows as chosen for PortName.
    link::PortList::Choice Current() const { return link::PortList::Choose(items_, portName_); }

    // OK with a chosen port: "ComNo" written, the main window's mode label back to no
    // connection, the port opened and the stand reset with ">". False, doing nothing, when no
    // port is chosen; false after "COM порт не доступен" when the port cannot be opened, the
    // working link and the remembered port then kept as they were.
    bool Apply(const QString& port);

private:
    // The port opens (and is closed again at once), or it is the link's own open port.
    bool CanOpen(const QString& port) const;

    StandController& stand_;
    QStringList items_;
    QString portName_;
};

} // namespace provixm::execution
