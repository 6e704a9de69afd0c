/*
 * Reads one line from standard input on Windows and hides the typed characters while input is a
 * console. Redirected input runs through the same loop without prompt or mode change.
 */
#include "core/data/terminalpassword.h"

#include <io.h>
#include <string>
#include <windows.h>

namespace provixm::data {

bool TerminalPassword::Interactive() {
    return _isatty(_fileno(stdin)) != 0;
}

std::optional<QByteArray> TerminalPassword::Read(const QString& prompt) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool console = Interactive() && GetConsoleMode(in, &mode);
    if (console) {
        fputws(reinterpret_cast<const wchar_t*>(prompt.utf16()), stderr);
        SetConsoleMode(in, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    }
    std::string line;
    int c = 0;
    bool any = false;
    while ((c = fgetc(stdin)) != EOF && c != '\n') {
        any = true;
        line.push_back(static_cast<char>(c));
    }
    if (console) {
        SetConsoleMode(in, mode);
        fputs("\n", stderr);
    }
    // End of input before the first character gives no value; a bare newline gives an empty array
    // instead.
    if (!any && c == EOF)
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QByteArray::fromStdString(line);
}

} // namespace provixm::data
