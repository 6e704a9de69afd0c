#pragma once

#include <QIcon>
#include <functional>

class QPainter;

namespace provixm::gui {

// The program's icons are drawn in code: `paint` draws one at `size` pixels on a clear square,
// once in its colours and once greyed for the disabled look (`enabled` tells which); Qt scales
// the pixmaps for buttons and menus.
QIcon DrawnIcon(int size, const std::function<void(QPainter&, bool enabled)>& paint);

} // namespace provixm::gui
