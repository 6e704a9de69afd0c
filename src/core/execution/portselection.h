#pragma once

#include "core/link/portlist.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace provixm::execution {

class StandController;

// The port dialog's state and its OK: the items offered, the port name read from "ComNo" at
// creation (the first item when none is remembered), and the reconnection to a chosen port.
class PortSelection {
public:
    // Reads the ports the system lists now (in its order).
    using Lister = std::function<QStringList()>;

    // Over the system's ports, listed only when the dialog opens (List): listing walks every
    // terminal device of the system, which costs more than the rest of the program's start.
    // A profile that remembers no port lists them at once, since its port is the first one.
    explicit PortSelection(StandController& stand, Lister lister = &link::PortList::SystemPorts);
    // Over a fixed list, offered from the start.
    PortSelection(StandController& stand, const QStringList& listed);

    // Reads the list again (the dialog opens); whether the items changed.
    bool List();
    // The items as last listed; empty before the system's ports were first listed.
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
    Lister lister_;
    QStringList items_;
    QString portName_;
};

} // namespace provixm::execution
