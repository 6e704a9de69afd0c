#pragma once

#include "core/session/meterreadings.h"

#include <QString>
#include <array>
#include <optional>

namespace provixm::session {

// The icon of a message box or question.
enum class MessageIcon { None, Information, Question, Warning, Error };

// Everything the core asks or tells the operator goes through here. The GUI answers with real
// dialogs; tests and the headless runner answer from a script. Texts are passed exactly as the
// system words them.
class OperatorInterface {
public:
    // The caption of the application's own information box: the program's title.
    static inline const QString ApplicationTitle = QStringLiteral("Korvant ProvixM v2.60");

    virtual ~OperatorInterface() = default;

    // A modal message box with an OK button.
    virtual void showMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;

    // A yes/no question; true for yes.
    virtual bool askYesNo(const QString& text, const QString& caption, MessageIcon icon) = 0;

    // Whether a test goes on with a reference standard past its certificate, which the laboratory
    // lets the operator decide. A yes/no question unless the front end answers it otherwise (a
    // terminal with nobody at it only from an explicit option).
    virtual bool confirmExpiredReference(const QString& text) {
        return askYesNo(text, QStringLiteral("Подтверждение"), MessageIcon::Warning);
    }

    // The readings dialog "Ввод показаний": three register readings, channels 1..3. It cannot be
    // cancelled; "Далее" closes it only when AcceptMeterReadings takes the three editors' texts.
    // None when nobody is there to enter them (a runner with no terminal and no readings given):
    // the counting device is then not judged.
    virtual std::optional<std::array<double, 3>> askReadings(const ReadingsRequest& request) = 0;

    // A line of text the operator types, such as the reason of a delete; none when cancelled or
    // when nobody is there to type it.
    virtual std::optional<QString> askText(const QString& text, const QString& caption) {
        (void)text;
        (void)caption;
        return std::nullopt;
    }

    // The application's information box: the program's title as caption, no icon.
    void showMessage(const QString& text) {
        showMessage(text, ApplicationTitle, MessageIcon::None);
    }
    // An error box with a caption, such as "Ошибка".
    void showError(const QString& text, const QString& caption) {
        showMessage(text, caption, MessageIcon::Error);
    }
};

} // namespace provixm::session
