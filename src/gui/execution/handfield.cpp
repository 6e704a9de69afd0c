/*
 * Makes a number editor for one field of the manual row and connects it to storing and to the
 * pending mark, both on the column that the field's catalog rule gives.
 */
#include "gui/execution/handfield.h"

#include "core/execution/standcontroller.h"
#include "gui/binding/binding.h"
#include "gui/binding/fieldnumberedit.h"
#include "gui/execution/pendingmark.h"

namespace provixm::gui {

FieldNumberEdit* HandField(execution::StandController& controller, const char* name,
                           data::Field field, int width) {
    const data::FieldRule& rule = data::FieldCatalog::Rule(field);
    auto* edit = named(new FieldNumberEdit(controller.Data().ADOHand(), rule), name);
    // The lambda below holds the controller by reference, so the controller must outlive the
    // editor.
    edit->setFixedWidth(width);
    // DBVoltageExit: leaving the field stores the row.
    QObject::connect(edit, &FieldNumberEdit::left, edit,
                     [&controller] { controller.Hand().postManualFields(); });
    MarkPending(edit, controller, QLatin1String(rule.column));
    return edit;
}

} // namespace provixm::gui
