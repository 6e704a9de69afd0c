#pragma once

#include "core/data/fieldcatalog.h"

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

class FieldNumberEdit;

// A number editor on a field of the manual row (THand): the regime and manual panels' editors.
// Leaving it stores the row as the manual panel's fields do; a value changed while measuring is
// marked until ▶ sends it.
FieldNumberEdit* HandField(execution::StandController& controller, const char* name,
                           data::Field field, int width);

} // namespace provixm::gui
