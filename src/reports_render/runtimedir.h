#pragma once

namespace provixm::reports_render {

// Gives a window-less run a private runtime directory when the session has none, so that Qt's
// platform plugin finds one without printing its warning on every protocol run. Call before the
// QGuiApplication is created.
void EnsureRuntimeDirectory();

} // namespace provixm::reports_render
