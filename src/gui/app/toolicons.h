#pragma once

#include <QIcon>

namespace provixm::gui {

// Icons of the working-mode buttons and the menu, drawn here so the program needs no icon theme:
// a dial for manual work, sliders for adjustment, a tick for automatic verification.
class ToolIcons {
public:
    static QIcon Manual();
    static QIcon Adjustment();
    static QIcon Verification();
    static QIcon Database();
    static QIcon Refresh();
};

} // namespace provixm::gui
