#pragma once

#include <QLatin1String>

class QAction;
class QLabel;
class QWidget;

namespace provixm::session {
class ControlState;
class TextState;
} // namespace provixm::session

namespace provixm::gui {

// The widget or action carrying its component name, by which tests and the log find it.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A widget or action mirrors a state of the core: shown at once, then kept in step.

// Enabled exactly when the control state is.
void BindEnabled(QAction* action, session::ControlState& state);
void BindEnabled(QWidget* widget, session::ControlState& state);
// The label shows the text state.
void BindText(QLabel* label, session::TextState& state);

} // namespace provixm::gui
