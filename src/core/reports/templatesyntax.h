#pragma once

#include <QString>
#include <optional>

namespace provixm::reports {

// Where and why a protocol template does not parse, for the template designer's error line.
struct TemplateSyntaxError {
    int line = 0;   // 1-based; 0 when the fault is not at one place (size, nesting)
    int column = 0; // 1-based, in characters
    QString message;
};

// The Mustache syntax check of a template text: the first fault with its line and a message in
// the operator's language.
class TemplateSyntax {
public:
    // A section left open is reported where it was opened, also when a later section's end
    // closes it by mistake.
    static std::optional<TemplateSyntaxError> Check(const QString& text);
    // "Строка 3, позиция 5: раздел «Тип» не закрыт", or "Ошибка шаблона: …" without a place.
    static QString Describe(const TemplateSyntaxError& error);
};

} // namespace provixm::reports
