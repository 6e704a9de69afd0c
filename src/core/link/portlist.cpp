/*
 * Works out which ports the dialog offers and which one is chosen. Items supplies the list, Choose
 * matches the remembered port against it at start, and Chosen turns the dialog's final state back
 * into a port name.
 */
#include "core/link/portlist.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

namespace provixm::link {

QStringList PortList::SystemPorts() {
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}

QStringList PortList::FallbackPorts() {
#ifdef Q_OS_WIN
    const QString stem = QStringLiteral("COM");
    const int first = 1;
#else
    const QString stem = QStringLiteral("ttyS");
    const int first = 0;
#endif
    QStringList names;
    // Gives COM1 to COM16 on Windows and ttyS0 to ttyS15 elsewhere.
    for (int n = first; n < first + 16; ++n)
        names << stem + QString::number(n);
    return names;
}

QString PortList::DevicePathExample() {
#ifdef Q_OS_WIN
    return QStringLiteral("\\\\.\\COM17");
#else
    return QStringLiteral("/dev/ttyUSB0");
#endif
}

QStringList PortList::Items(const QStringList& listed) {
    return listed.isEmpty() ? FallbackPorts() : listed;
}

int PortList::SelectedIndex(const QStringList& items, const QString& portName) {
    return int(items.lastIndexOf(portName));
}

bool PortList::IsDevicePath(const QString& portName) {
    return !portName.isEmpty() && QDir::isAbsolutePath(portName);
}

PortList::Choice PortList::Choose(const QStringList& items, const QString& portName) {
    Choice choice;
    choice.index = SelectedIndex(items, portName);
    // A listed name wins over a path. The path of an unplugged device is still returned for the
    // path field, only not chosen.
    if (choice.index < 0 && IsDevicePath(portName)) {
        choice.path = portName;
        choice.pathChosen = QFileInfo::exists(portName);
    }
    return choice;
}

QString PortList::Chosen(const QStringList& items, int index, bool pathChosen,
                         const QString& path) {
    // A valid index outranks the path; -1 falls through to it, and a path of blanks trims to
    // empty, which means no port.
    if (index >= 0 && index < items.size())
        return items.at(index);
    if (pathChosen)
        return path.trimmed();
    return {};
}

} // namespace provixm::link
