#include "execution/handfield.h"

#include "binding/binding.h"
#include "binding/fieldnumberedit.h"
#include "execution/pendingmark.h"
#include "execution/standcontroller.h"

namespace provixm::gui {

FieldNumberEdit* HandField(execution::StandController& controller, const char* name,
                           const char* column, double minimum, double maximum, int decimals,
                           int width) {
    auto* edit = named(new FieldNumberEdit(controller.Data().ADOHand(), QLatin1String(column),
                                           minimum, maximum, decimals),
                       name);
    edit->setFixedWidth(width);
    QObject::connect(edit, &FieldNumberEdit::left, edit,
                     [&controller] { controller.Hand().DBVoltageExit(); });
    MarkPending(edit, controller, QLatin1String(column));
    return edit;
}

} // namespace provixm::gui
