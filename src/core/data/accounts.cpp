/*
 * Keeps the login accounts in TAccount and answers whether a name and password belong to an
 * enabled one. The readers first look whether the table exists, since a database file may lack it;
 * Add creates it when needed. Add, SetPassword and Disable each put their write and its audit
 * event in one transaction, so that neither is kept without the other. The password hash is read
 * only by HashOf, for Authenticate, and never enters an Account or an event.
 */
#include "core/data/accounts.h"

#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/data/passwordhash.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace provixm::data {

namespace {

// UNIQUE on PName backs the check that Add makes itself. IF NOT EXISTS lets Ensure run again on a
// file that already has the table.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS TAccount (PIndex INTEGER PRIMARY KEY, PName TEXT NOT NULL "
    "UNIQUE, PRole TEXT NOT NULL, PHash TEXT NOT NULL, PEnabled INTEGER NOT NULL DEFAULT 1, "
    "PCreated TEXT NOT NULL)";

const QString kTable = QStringLiteral("TAccount");

// Checked against when the name is unknown, so that a wrong name takes as long as a wrong
// password and names cannot be told apart by the time a login takes.
const QString kStandInHash = QStringLiteral(
    "$argon2id$v=19$m=65536,t=2,p=1$OTUS2HGwvhTm1+ZwlNhW6A$BZtC0WU54VoCEJ3Zcqw39takAJqf1Y6qWtLfXZGP7Ps");

// Asked ahead of each select, which would otherwise fail on a file without the table.
bool holds(const QSqlDatabase& db) {
    return db.tables().contains(kTable);
}

// The row must be selected as PIndex, PName, PRole, PEnabled. A role code that is not recognised
// reads as Operator.
Account FromRow(const QSqlQuery& q) {
    Account a;
    a.Key = q.value(0).toLongLong();
    a.Name = q.value(1).toString();
    a.UserRole = Rights::RoleFromCode(q.value(2).toString()).value_or(Role::Operator);
    a.Enabled = q.value(3).toInt() != 0;
    return a;
}

// The stored hash of `name`; empty when there is no such account.
QString HashOf(const QSqlDatabase& db, const QString& name) {
    QSqlQuery q;
    QString error;
    // The tests run in this order: table, query, row. The engine's message stays in the local
    // `error`, so a failed read looks the same as an unknown name.
    if (!holds(db) ||
        !DbConnection::Exec(db, QStringLiteral("SELECT PHash FROM TAccount WHERE PName = ?"),
                            {name}, &error, &q) ||
        !q.next())
        return {};
    return q.value(0).toString();
}

// The fields an event compares. PHash is left out here, so that no caller can record it by
// accident.
QJsonObject Columns(const Account& a) {
    return {{QStringLiteral("PRole"), Rights::RoleCode(a.UserRole)},
            {QStringLiteral("PEnabled"), a.Enabled ? 1 : 0}};
}

// The event carries the account's key as text along with its name, and only after KeepChanged has
// gone over both sides.
bool RecordChange(const QSqlDatabase& db, AuditAction what, const Account& account,
                  QJsonObject before, QJsonObject after, const QString& actor, QString* error) {
    AuditTrail::KeepChanged(before, after);
    return AuditTrail::Record(
        db, {actor, what, kTable, QString::number(account.Key), account.Name, before, after},
        error);
}

} // namespace

bool Accounts::Ensure(const QSqlDatabase& db, QString* error) {
    return DbConnection::Exec(db, QString::fromLatin1(kCreate), {}, error);
}

bool Accounts::AnyEnabled(const QSqlDatabase& db) {
    // Without the table there can be no account, so no login is asked.
    if (!holds(db))
        return false;
    QSqlQuery q;
    QString error;
    return DbConnection::Exec(db,
                              QStringLiteral("SELECT COUNT(*) FROM TAccount WHERE PEnabled <> 0"),
                              {}, &error, &q) &&
           q.next() && q.value(0).toInt() > 0;
}

QList<Account> Accounts::List(const QSqlDatabase& db) {
    QList<Account> out;
    QSqlQuery q;
    QString error;
    // A file without the table and a failed query both give an empty list.
    if (!holds(db) ||
        !DbConnection::Exec(db,
                            QStringLiteral("SELECT PIndex, PName, PRole, PEnabled FROM TAccount "
                                           "ORDER BY PName"),
                            {}, &error, &q))
        return out;
    while (q.next())
        out.append(FromRow(q));
    return out;
}

std::optional<Account> Accounts::Find(const QSqlDatabase& db, const QString& name) {
    QSqlQuery q;
    QString error;
    if (!holds(db) ||
        !DbConnection::Exec(db,
                            QStringLiteral("SELECT PIndex, PName, PRole, PEnabled FROM TAccount "
                                           "WHERE PName = ?"),
                            {name}, &error, &q) ||
        !q.next())
        return std::nullopt;
    return FromRow(q);
}

bool Accounts::Add(QSqlDatabase& db, const QString& name, Role role, const QByteArray& password,
                   const QString& actor, QString* error) {
    // `error` must point to a string here and in SetPassword and Disable, which write to it
    // without a check. The name is refused rather than trimmed: "op1 " fails, so the stored name
    // is exactly the one given.
    if (name.trimmed().isEmpty() || name != name.trimmed()) {
        *error = QStringLiteral("имя пользователя пустое или начинается либо кончается пробелом");
        return false;
    }
    if (password.isEmpty()) {
        *error = QStringLiteral("пароль пустой");
        return false;
    }
    // Hashing is slow by design, so it is done before the transaction opens and does not hold the
    // database meanwhile. An empty hash means failure, with the reason already in `error`.
    const QString hash = PasswordHash::Make(password, error);
    if (hash.isEmpty())
        return false;
    return DbConnection::InTransaction(
        db,
        [&] {
            // Creating the table belongs to the same transaction as the first account's row and
            // event.
            if (!Ensure(db, error))
                return false;
            // Looked up first to give a readable message instead of the engine's UNIQUE failure.
            if (Find(db, name)) {
                *error = QStringLiteral("пользователь %1 уже есть").arg(name);
                return false;
            }
            QSqlQuery q;
            if (!DbConnection::Exec(db,
                                    QStringLiteral("INSERT INTO TAccount (PName, PRole, PHash, "
                                                   "PEnabled, PCreated) VALUES (?, ?, ?, 1, ?)"),
                                    {name, Rights::RoleCode(role), hash,
                                     QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                    error, &q))
                return false;
            // Built from the values just written, with the key the engine gave the row; the empty
            // `before` marks a new account.
            const Account added{q.lastInsertId().toLongLong(), name, role, true};
            return RecordChange(db, AuditAction::Create, added, {}, Columns(added), actor, error);
        },
        error);
}

bool Accounts::SetPassword(QSqlDatabase& db, const QString& name, const QByteArray& password,
                           const QString& actor, QString* error) {
    if (password.isEmpty()) {
        *error = QStringLiteral("пароль пустой");
        return false;
    }
    // The account is read before the change: it supplies the key for the update and the old values
    // for the event.
    const std::optional<Account> account = Find(db, name);
    if (!account) {
        *error = QStringLiteral("нет пользователя %1").arg(name);
        return false;
    }
    const QString hash = PasswordHash::Make(password, error);
    if (hash.isEmpty())
        return false;
    return DbConnection::InTransaction(
        db,
        [&] {
            // The copy mirrors PEnabled = 1 in the update below, so a disabled account's event
            // shows PEnabled going from 0 to 1.
            Account after = *account;
            after.Enabled = true;
            // The event says that the password changed, never what it is.
            QJsonObject before = Columns(*account);
            QJsonObject changed = Columns(after);
            // The two fixed words differ, so the event has a change to show even when the account
            // was enabled already and PRole and PEnabled stay the same.
            before.insert(QStringLiteral("PHash"), QStringLiteral("прежний"));
            changed.insert(QStringLiteral("PHash"), QStringLiteral("новый"));
            return DbConnection::Exec(db,
                                      QStringLiteral("UPDATE TAccount SET PHash = ?, PEnabled = 1 "
                                                     "WHERE PIndex = ?"),
                                      {hash, account->Key}, error) &&
                   RecordChange(db, AuditAction::Change, after, before, changed, actor, error);
        },
        error);
}

bool Accounts::Disable(QSqlDatabase& db, const QString& name, const QString& actor,
                       QString* error) {
    const std::optional<Account> account = Find(db, name);
    if (!account) {
        *error = QStringLiteral("нет пользователя %1").arg(name);
        return false;
    }
    // Disabling twice succeeds without a write, so the trail gets no event for a change that did
    // not happen.
    if (!account->Enabled)
        return true;
    return DbConnection::InTransaction(
        db,
        [&] {
            Account after = *account;
            after.Enabled = false;
            // The event is recorded only if the update succeeded, as && stops at the first false.
            return DbConnection::Exec(db,
                                      QStringLiteral("UPDATE TAccount SET PEnabled = 0 WHERE "
                                                     "PIndex = ?"),
                                      {account->Key}, error) &&
                   RecordChange(db, AuditAction::Change, after, Columns(*account), Columns(after),
                                actor, error);
        },
        error);
}

// An unknown name, a disabled account and a wrong password all give the same none, so the caller
// cannot say which it was.
std::optional<Account> Accounts::Authenticate(const QSqlDatabase& db, const QString& name,
                                              const QByteArray& password) {
    const std::optional<Account> account = Find(db, name);
    if (!account) {
        // The answer is dropped on purpose: even a match gives no account.
        PasswordHash::Matches(kStandInHash, password);
        return std::nullopt;
    }
    if (!account->Enabled || !PasswordHash::Matches(HashOf(db, name), password))
        return std::nullopt;
    return account;
}

} // namespace provixm::data
