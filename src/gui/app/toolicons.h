#pragma once

#include <QIcon>

namespace provixm::gui {

// Icons of the menu items "База данных" and "Обновить данные", drawn here so the program needs no
// icon theme.
class ToolIcons {
public:
    static QIcon Database();
    static QIcon Refresh();
};

} // namespace provixm::gui
