#pragma once

#include <QIcon>
#include <QString>

namespace provixm::gui {

// The program's own pictures, drawn as SVG in the resources and rendered here at the sizes the
// tool bar, menus and window frames ask for, so that no image plugin is needed.
class ProgramIcons {
public:
    static QIcon Program();
    // The three working-mode actions and their tool buttons.
    static QIcon AHand();
    static QIcon AAutoRegul();
    static QIcon AAutoMistake();

    // A resource picture, such as ":/icons/provixm.svg", at these pixel sizes.
    static QIcon FromSvg(const QString& resource);
};

} // namespace provixm::gui
