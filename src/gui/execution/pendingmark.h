#pragma once

#include <QString>

class QWidget;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

// Shows on `field` whether the manual value of THand `column` waits for the next ▶ (see
// HandPending): its text bold, italic and in the pending colour, and the hint as its tooltip.
void MarkPending(QWidget* field, execution::StandController& controller, const QString& column);

} // namespace provixm::gui
