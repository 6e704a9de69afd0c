#pragma once

class QCoreApplication;

namespace provixm::gui {

// Qt's own texts in Russian (the file dialogs, the standard buttons of message boxes), as the
// operator's texts are: loaded whatever the desktop's language is.
class QtTranslations {
public:
    // Installs Qt's Russian catalogue on the application; false when it is not installed
    // (Qt then speaks English).
    static bool Load(QCoreApplication* app);
};

} // namespace provixm::gui
