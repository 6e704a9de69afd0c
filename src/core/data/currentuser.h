#pragma once

#include "core/data/accounts.h"
#include "core/data/rights.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::data {

// Who works with the program now. While the database file holds no enabled account no login is
// asked and everything is allowed, as before accounts existed; once it holds one, only what the
// logged-in account's role allows.
class CurrentUser {
public:
    // Reads from the file whether a login is needed; forgets any earlier login.
    void Load(const QSqlDatabase& db);
    bool LoginRequired() const { return required_; }
    bool LoggedIn() const { return account_.has_value(); }
    const std::optional<Account>& account() const { return account_; }

    // Checks the name and password; the attempt is written to the audit trail either way. True
    // and logged in when they match an enabled account.
    bool LogIn(const QSqlDatabase& db, const QString& name, const QByteArray& password);

    bool Allows(Action action) const;
    // The refusal naming the role needed; empty when allowed.
    QString Refusal(Action action) const;
    // Allowed, or the refusal is shown to the operator and false returned.
    bool Permit(Action action, session::OperatorInterface& ui) const;

    // The name events are written under: the account's, or "—" without accounts.
    QString ActorName() const;
    // "Пользователь: ivanov (поверитель)"; empty without accounts.
    QString StatusText() const;

private:
    bool required_ = false;
    std::optional<Account> account_;
};

} // namespace provixm::data
