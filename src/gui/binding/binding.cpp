/*
 * Each function copies the state's present value into the widget, then connects the state's change
 * signal to the widget's own setter. Qt drops the connection when either object is destroyed, so
 * nothing has to be unbound by hand.
 */
#include "gui/binding/binding.h"

#include "core/session/controlstate.h"
#include "core/session/textstate.h"

#include <QAction>
#include <QLabel>
#include <QWidget>

namespace provixm::gui {

void BindEnabled(QAction* action, session::ControlState& state) {
    action->setEnabled(state.Enabled());
    QObject::connect(&state, &session::ControlState::enabledChanged, action, &QAction::setEnabled);
}

void BindEnabled(QWidget* widget, session::ControlState& state) {
    widget->setEnabled(state.Enabled());
    QObject::connect(&state, &session::ControlState::enabledChanged, widget, &QWidget::setEnabled);
}

void BindText(QLabel* label, session::TextState& state) {
    label->setText(state.Text());
    QObject::connect(&state, &session::TextState::textChanged, label, &QLabel::setText);
}

} // namespace provixm::gui
