/*
 * Answers what the operator may do from two pieces of state: whether the file asks for a login,
 * and the account logged in. load comes first, as it sets the one and clears the other; logIn then
 * fills in the account, and refusal and permit both rest on allows.
 */
#include "core/data/currentuser.h"

#include "core/data/audittrail.h"

namespace provixm::data {

void CurrentUser::load(const QSqlDatabase& db) {
    required_ = Accounts::AnyEnabled(db);
    account_.reset();
}

bool CurrentUser::logIn(const QSqlDatabase& db, const QString& name, const QByteArray& password) {
    const std::optional<Account> account = Accounts::Authenticate(db, name, password);
    // A login changes nothing else, so its event stands in a transaction of its own.
    QString error;
    // A failed attempt goes under NoAccount with an empty key, while the name typed is kept as the
    // event's object.
    AuditTrail::Record(db,
                       {account ? name : AuditTrail::NoAccount,
                        account ? AuditAction::Login : AuditAction::FailedLogin,
                        QStringLiteral("TAccount"),
                        account ? QString::number(account->Key) : QString(),
                        name,
                        {},
                        {}},
                       &error);
    if (!account)
        return false;
    // Reached only on success, so a failed attempt leaves an earlier login in force.
    account_ = account;
    return true;
}

bool CurrentUser::allows(Action action) const {
    if (!required_)
        return true;
    // With a login required and nobody logged in, every action is refused.
    return account_ && Rights::Allows(account_->UserRole, action);
}

QString CurrentUser::refusal(Action action) const {
    return allows(action) ? QString() : Rights::RefusalText(action);
}

bool CurrentUser::permit(Action action, MessageSink& ui) const {
    if (allows(action))
        return true;
    ui.showMessage(Rights::RefusalText(action), MessageSink::ApplicationTitle,
                   MessageIcon::Warning);
    return false;
}

QString CurrentUser::actorName() const {
    return account_ ? account_->Name : AuditTrail::NoAccount;
}

QString CurrentUser::statusText() const {
    if (!account_)
        return {};
    return QStringLiteral("Пользователь: %1 (%2)")
        .arg(account_->Name, Rights::RoleName(account_->UserRole));
}

} // namespace provixm::data
