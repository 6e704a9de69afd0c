/*
 * Reads one line from standard input, with echo switched off around the read when that input is a
 * terminal. The saved terminal settings are put back before Read returns the line.
 */
#include "core/data/terminalpassword.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace provixm::data {

namespace {

// One line from standard input, byte by byte so that nothing beyond it is taken from the stream.
std::optional<QByteArray> ReadLine() {
    QByteArray line;
    char c = 0;
    ssize_t got = 0;
    while ((got = ::read(STDIN_FILENO, &c, 1)) == 1 && c != '\n')
        line.append(c);
    // End of input with nothing read gives none, whereas a bare Enter gives an empty array. A last
    // line without "\n" is still returned.
    if (got != 1 && line.isEmpty())
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

bool TerminalPassword::Interactive() {
    return ::isatty(STDIN_FILENO) != 0;
}

std::optional<QByteArray> TerminalPassword::Read(const QString& prompt) {
    if (!Interactive())
        return ReadLine();
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    termios saved{};
    const bool quiet = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::optional<QByteArray> line = ReadLine();
    if (quiet)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The operator's Enter was not echoed, so the line break is written here.
    std::fputs("\n", stderr);
    return line;
}

} // namespace provixm::data
