#pragma once

#include <QIcon>

namespace provixm::gui {

// Icons of the test window's tool bar, drawn here so the program needs no icon theme.
class TestIcons {
public:
    static QIcon Go();
    static QIcon Stop();
    static QIcon Close();
    static QIcon Prior();
    static QIcon Select();
    static QIcon Next();
    static QIcon Report();
    static QIcon View();
};

} // namespace provixm::gui
