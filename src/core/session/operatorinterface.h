#pragma once

#include <QString>
#include <array>
#include <optional>

namespace provixm::session {

// Everything the core asks or tells the operator goes through here. The GUI answers with real
// dialogs; tests and the headless runner answer from a script. Texts are passed exactly as the
// system words them.
class OperatorInterface {
public:
    virtual ~OperatorInterface() = default;

    // An information box with an OK button.
    virtual void showMessage(const QString& text) = 0;

    // An error box with a caption, such as "Ошибка".
    virtual void showError(const QString& text, const QString& caption) = 0;

    // A yes/no question with a caption; true for yes.
    virtual bool askYesNo(const QString& text, const QString& caption) = 0;

    // The readings dialog: three register readings, one per place; no value when cancelled.
    virtual std::optional<std::array<double, 3>> askReadings(const QString& caption) = 0;
};

} // namespace provixm::session
