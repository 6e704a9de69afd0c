#pragma once

#include "core/data/accounts.h"
#include "core/data/messagesink.h"
#include "core/data/rights.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::data {

// Who works with the program now. While the database file holds no enabled account no login is
// asked and everything is allowed, as before accounts existed; once it holds one, only what the
// logged-in account's role allows.
class CurrentUser {
public:
    // Reads from the file whether a login is needed; forgets any earlier login.
    void load(const QSqlDatabase& db);
    bool loginRequired() const { return required_; }
    bool loggedIn() const { return account_.has_value(); }
    const std::optional<Account>& account() const { return account_; }

    // Checks the name and password; the attempt is written to the audit trail either way. True
    // and logged in when they match an enabled account.
    bool logIn(const QSqlDatabase& db, const QString& name, const QByteArray& password);

    bool allows(Action action) const;
    // The refusal naming the role needed; empty when allowed.
    QString refusal(Action action) const;
    // Allowed, or the refusal is shown to the operator and false returned.
    bool permit(Action action, MessageSink& ui) const;

    // The name events are written under: the account's, or "—" without accounts.
    QString actorName() const;
    // "Пользователь: ivanov (поверитель)"; empty without accounts.
    QString statusText() const;

private:
    bool required_ = false;
    std::optional<Account> account_;
};

} // namespace provixm::data
