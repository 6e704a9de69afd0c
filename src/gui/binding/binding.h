#pragma once

class QAction;
class QLabel;
class QWidget;

namespace provixm::session {
class ControlState;
class TextState;
} // namespace provixm::session

namespace provixm::gui {

// A widget or action mirrors a state of the core: shown at once, then kept in step.

// Enabled exactly when the control state is.
void BindEnabled(QAction* action, session::ControlState& state);
void BindEnabled(QWidget* widget, session::ControlState& state);
// The label shows the text state.
void BindText(QLabel* label, session::TextState& state);

} // namespace provixm::gui
