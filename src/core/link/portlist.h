#pragma once

#include <QString>
#include <QStringList>

namespace provixm::link {

// The port dialog's list of ports and which of them is chosen at start.
class PortList {
public:
    // What the dialog starts with: the listed item, or a device path typed earlier.
    struct Choice {
        int index = -1;          // the selected item; -1 for none
        QString path;            // the remembered device path, shown in the path field
        bool pathChosen = false; // the path is the choice (it names a device that is there)
    };

    // The serial ports as the system lists them, in its order.
    static QStringList SystemPorts();
    // The sixteen names of the platform's first ports, offered when the system lists none.
    static QStringList FallbackPorts();
    // How a device path looks on this platform, as a hint in the path field.
    static QString DevicePathExample();
    // The dialog's items: the listed ports, or the fallback names when none is listed.
    static QStringList Items(const QStringList& listed);

    // The last item equal to the port name exactly (case counts); -1 when none is.
    static int SelectedIndex(const QStringList& items, const QString& portName);
    // A full device path, as an operator types it for a pty or an adapter the list lacks.
    static bool IsDevicePath(const QString& portName);
    // The choice at start for the remembered port: its last exact match in the list; else a
    // remembered device path, chosen only while the device exists.
    static Choice Choose(const QStringList& items, const QString& portName);
    // The port that OK applies: the selected item, else the path when it is chosen and not
    // empty; empty when nothing is chosen.
    static QString Chosen(const QStringList& items, int index, bool pathChosen,
                          const QString& path);
};

} // namespace provixm::link
