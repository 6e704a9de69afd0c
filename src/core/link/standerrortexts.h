#pragma once

#include <QString>

namespace provixm::link {

// The status-line text of a stand error code 1..18; code 3 and codes outside the table have
// an empty text.
QString StandErrorTexts(int code);

} // namespace provixm::link
