#pragma once

#include <QString>

namespace provixm::data {

// The icon of a message box or question.
enum class MessageIcon { None, Information, Question, Warning, Error };

// Where the data module and the account check tell the operator something: the session's operator
// interface is one, so the layers below the session report without knowing it.
class MessageSink {
public:
    // The caption of the application's own information box: the program's title.
    static inline const QString ApplicationTitle = QStringLiteral("Korvant ProvixM v2.60");

    virtual ~MessageSink() = default;
    // A modal message box with an OK button.
    virtual void showMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;

    // The application's information box: the program's title as caption, no icon.
    void showMessage(const QString& text) {
        showMessage(text, ApplicationTitle, MessageIcon::None);
    }
    // An error box with a caption, such as "Ошибка".
    void showError(const QString& text, const QString& caption) {
        showMessage(text, caption, MessageIcon::Error);
    }
};

} // namespace provixm::data
