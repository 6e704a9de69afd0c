#pragma once

#include "core/data/currentuser.h"

#include <QSqlDatabase>
#include <QString>

namespace provixm::reports {

// Who works and what they may do with archived tests' sign-offs, in one place. While the file
// holds no accounts, everyone may do everything and the person is the operating system's user,
// as the programs have always worked; once it holds accounts, the logged-in account's role
// answers, and without a login nothing is allowed.
class SignRights {
public:
    // The user this program logged in (one per process): each front end hands it over after its
    // login. It is also the account the audit trail's events are written under.
    static void SetActive(const data::CurrentUser& user);
    // The name of the person at work: recorded as the operator of an archived test and as the
    // signer of a sign-off.
    static QString CurrentUser();
    // Sign a finished, archived test.
    static bool MaySign(const QSqlDatabase& db);
    // Change or delete a signed test.
    static bool MayChangeSigned(const QSqlDatabase& db);
};

} // namespace provixm::reports
