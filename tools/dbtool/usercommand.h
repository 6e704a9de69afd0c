#pragma once

#include <QStringList>
#include <QTextStream>

namespace provixm::dbtool {

// "provixm-db user add|passwd|disable|list FILE …": the accounts of a database file. Passwords
// come from the terminal without echo, or from standard input when it is not a terminal.
class UserCommand {
public:
    static QString Usage();
    // `args` follow "user"; returns the exit status (2 for a wrong command line).
    static int Run(const QStringList& args, QTextStream& out, QTextStream& err);
};

} // namespace provixm::dbtool
