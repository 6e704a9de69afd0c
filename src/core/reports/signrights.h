#pragma once

#include <QSqlDatabase>
#include <QString>

namespace provixm::reports {

// Who works and what they may do with archived tests' sign-offs, in one place. While the file
// holds no accounts, everyone may do everything and the person is the operating system's user,
// as the programs have always worked; the accounts' roles answer here once they exist.
class SignRights {
public:
    // The name of the person at work: recorded as the operator of an archived test and as the
    // signer of a sign-off.
    static QString CurrentUser();
    // Sign a finished, archived test.
    static bool MaySign(const QSqlDatabase& db);
    // Change or delete a signed test.
    static bool MayChangeSigned(const QSqlDatabase& db);
};

} // namespace provixm::reports
