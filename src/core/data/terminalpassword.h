#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace provixm::data {

// A password typed at the terminal without echo, or the first line of standard input when that
// is not a terminal (a script or a test pipes it in). Never an argument, so it shows in no
// process list.
class TerminalPassword {
public:
    // Whether standard input is a terminal.
    static bool Interactive();
    // Shows `prompt` on the error output when interactive, then reads one line without its end.
    // None at the end of input.
    static std::optional<QByteArray> Read(const QString& prompt);
};

} // namespace provixm::data
