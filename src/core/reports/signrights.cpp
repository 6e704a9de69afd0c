/*
 * Answers who is at work and whether that person may sign or change signed tests. SetActive stores
 * the user for the whole process, and the other methods read that stored user.
 */
#include "core/reports/signrights.h"

#include "core/data/accounts.h"
#include "core/data/audittrail.h"

#include <optional>

namespace provixm::reports {

namespace {

// Empty until SetActive is called, so callers test it before use.
std::optional<data::CurrentUser>& active() {
    static std::optional<data::CurrentUser> user;
    return user;
}

// Allowed by the logged-in account's role; without a login, only while the file has no account.
bool allows(const QSqlDatabase& db, data::Action action) {
    if (active() && active()->loggedIn())
        return active()->allows(action);
    return !data::Accounts::AnyEnabled(db);
}

} // namespace

void SignRights::SetActive(const data::CurrentUser& user) {
    active() = user;
    // A user without a login clears the actor name.
    data::AuditTrail::SetActor(user.loggedIn() ? user.actorName() : QString());
}

QString SignRights::CurrentUser() {
    if (active() && active()->loggedIn())
        return active()->actorName();
    return data::AuditTrail::OsUser();
}

bool SignRights::MaySign(const QSqlDatabase& db) {
    return allows(db, data::Action::SignProtocol);
}

bool SignRights::MayChangeSigned(const QSqlDatabase& db) {
    // Changing a signed test needs the same right as deleting an archived one.
    return allows(db, data::Action::DeleteArchivedTest);
}

} // namespace provixm::reports
