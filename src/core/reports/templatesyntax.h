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
    static std::optional<TemplateSyntaxError> Check(const QString& text);
};

} // namespace provixm::reports
