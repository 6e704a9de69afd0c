#pragma once

#include "runoptions.h"

#include <QTextStream>

namespace provixm::runner {

// The login of provixm-run once the database file holds accounts: --user NAME, the password from
// the terminal or from --password-file, a file nobody but its owner may read. Without accounts
// nothing is asked and the runner works as it always did.
class RunnerLogin {
public:
    // True when the run may go on; otherwise the reason is on `err`.
    static bool Check(const RunOptions& options, QTextStream& err);
    // The refusal of a password file others may read or write; empty when it is the owner's
    // alone.
    static QString FileRefusal(const QString& path);
};

} // namespace provixm::runner
