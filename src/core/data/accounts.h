#pragma once

#include "core/data/rights.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::data {

// An operator's account; its password is kept only as a hash, never here.
struct Account {
    qint64 Key = 0;
    QString Name;
    Role UserRole = Role::Operator;
    bool Enabled = true;
};

// The accounts of the database file, in a table added beside the nine (TAccount). While no
// account is enabled every program works without a login. Each change is written with its
// event of the audit trail, done by `actor` (an account's name, or "—").
class Accounts {
public:
    static bool Ensure(const QSqlDatabase& db, QString* error);
    // Whether the file holds an enabled account, so that a login is asked.
    static bool AnyEnabled(const QSqlDatabase& db);
    // Every account, disabled ones too, by name; none for a file without the table.
    static QList<Account> List(const QSqlDatabase& db);
    static std::optional<Account> Find(const QSqlDatabase& db, const QString& name);

    // A new enabled account; an existing name or an empty password is refused.
    static bool Add(QSqlDatabase& db, const QString& name, Role role, const QByteArray& password,
                    const QString& actor, QString* error);
    // A new password for the account (and enables it again).
    static bool SetPassword(QSqlDatabase& db, const QString& name, const QByteArray& password,
                            const QString& actor, QString* error);
    static bool Disable(QSqlDatabase& db, const QString& name, const QString& actor,
                        QString* error);

    // The enabled account of `name` whose password is `password`; none otherwise.
    static std::optional<Account> Authenticate(const QSqlDatabase& db, const QString& name,
                                               const QByteArray& password);
};

} // namespace provixm::data
