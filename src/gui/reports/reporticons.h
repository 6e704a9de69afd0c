#pragma once

#include <QIcon>

namespace provixm::gui {

// Icons of the report window's tool bar, drawn here so the program needs no icon theme.
class ReportIcons {
public:
    static QIcon Print();
    static QIcon Preview();
    static QIcon Design();
    static QIcon Save();
    static QIcon SelectAll();
    static QIcon DeSelectAll();
    static QIcon ProtocolData();
    static QIcon Refresh();
    static QIcon Sign();
};

} // namespace provixm::gui
