#include "execution/handfield.h"

#include "binding/binding.h"
#include "binding/fieldnumberedit.h"
#include "execution/pendingmark.h"
#include "execution/standcontroller.h"

namespace provixm::gui {

FieldNumberEdit* HandField(execution::StandController& controller, const char* name,
                           data::Field field, int width) {
    const data::FieldRule& rule = data::FieldCatalog::Rule(field);
    auto* edit = named(new FieldNumberEdit(controller.Data().ADOHand(), rule), name);
    edit->setFixedWidth(width);
    QObject::connect(edit, &FieldNumberEdit::left, edit,
                     [&controller] { controller.Hand().DBVoltageExit(); });
    MarkPending(edit, controller, QLatin1String(rule.column));
    return edit;
}

} // namespace provixm::gui
