/*
 * Carries out the account commands on a database file: listing, adding, setting a password and
 * disabling. Run picks the branch by action and argument count, OnFile opens the file and hands
 * the branch a connection, and Written turns the result of a change into a message and a status.
 * For adding and setting a password, the account is looked up before NewPassword asks for input,
 * and the password is wiped as soon as the account call has returned. Run gives 2 for a wrong
 * command line and leaves printing the usage to its caller.
 */
#include "usercommand.h"

#include "core/data/accounts.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/passwordhash.h"
#include "core/data/terminalpassword.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <functional>
#include <optional>

namespace provixm::dbtool {

using data::Accounts;
using data::AuditTrail;
using data::DbConnection;
using data::PasswordHash;
using data::Rights;
using data::TerminalPassword;

namespace {

const QString kConnection = QStringLiteral("provixm-db-user");

// Opens the file for writing or read-only as `write` says, runs `work` and closes the connection
// again. A file that is not there is refused in both modes, so no command here creates one.
int OnFile(const QString& file, bool write, QTextStream& err,
           const std::function<int(QSqlDatabase&)>& work) {
    if (write) {
        if (const QStringList problems = data::DbFile::CheckWritable(file); !problems.isEmpty()) {
            err << "provixm-db: " << problems.join(QStringLiteral("; ")) << "\n";
            return 1;
        }
    }
    QString error;
    // When the file does not exist neither open is tried and `error` stays empty, which selects
    // the "no such file" text.
    const bool open =
        QFileInfo::exists(file) && (write ? DbConnection::Open(file, kConnection, &error)
                                          : DbConnection::OpenReadOnly(file, kConnection, &error));
    if (!open) {
        err << "provixm-db: " << file << ": " << (error.isEmpty() ? "no such file" : error) << "\n";
        return 1;
    }
    int rc;
    {
        // Scoped so that the handle is destroyed before the connection is closed by name.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        rc = work(db);
    }
    DbConnection::Close(kConnection);
    return rc;
}

// The new password, typed twice at a terminal; once from a pipe.
std::optional<QByteArray> NewPassword(QTextStream& err) {
    std::optional<QByteArray> first = TerminalPassword::Read(QStringLiteral("Пароль: "));
    // An empty password is refused like a failed read. On success the caller owns the bytes and
    // has to wipe them.
    if (!first || first->isEmpty()) {
        err << "provixm-db: no password given\n";
        return std::nullopt;
    }
    // From a pipe there is no typing to confirm, and a second read would expect the password twice
    // in the input.
    if (!TerminalPassword::Interactive())
        return first;
    std::optional<QByteArray> again = TerminalPassword::Read(QStringLiteral("Повторите пароль: "));
    // A failed second read leaves `again` empty and therefore counts as a difference.
    const bool same = again && *again == *first;
    if (again)
        PasswordHash::Wipe(*again);
    if (!same) {
        // Wiped here because the caller gets nullopt and has nothing left to wipe.
        PasswordHash::Wipe(*first);
        err << "provixm-db: the two passwords differ\n";
        return std::nullopt;
    }
    return first;
}

int Written(bool ok, const QString& error, const QString& said, QTextStream& out,
            QTextStream& err) {
    if (!ok) {
        err << "provixm-db: " << error << "\n";
        return 1;
    }
    out << said << "\n";
    return 0;
}

} // namespace

QString UserCommand::Usage() {
    return QStringLiteral(
        "       provixm-db user add FILE NAME --role operator|verifier|admin   add an account\n"
        "       provixm-db user passwd FILE NAME   set a new password (and enable the account)\n"
        "       provixm-db user disable FILE NAME  the account logs in no more\n"
        "       provixm-db user list FILE          list the accounts\n"
        "       Passwords are read from the terminal without echo, or from standard input.\n");
}

int UserCommand::Run(const QStringList& args, QTextStream& out, QTextStream& err) {
    // value() gives an empty string for a missing argument, so short command lines match no branch
    // and end with 2.
    const QString action = args.value(0);
    const QString file = args.value(1);
    if (action == QLatin1String("list") && args.size() == 2)
        return OnFile(file, false, err, [&](QSqlDatabase& db) {
            out << "name\trole\tstate\n";
            for (const data::Account& a : Accounts::List(db))
                out << a.Name << "\t" << Rights::RoleCode(a.UserRole) << "\t"
                    << (a.Enabled ? "enabled" : "disabled") << "\n";
            return 0;
        });
    const QString name = args.value(2);
    if (action == QLatin1String("add") && args.size() == 5 && args[3] == QLatin1String("--role")) {
        // The role is checked before the file is opened, so an unknown one changes nothing and
        // asks for no password.
        const std::optional<data::Role> role = Rights::RoleFromCode(args[4]);
        if (!role) {
            err << "provixm-db: --role is operator, verifier or admin, not \"" << args[4] << "\"\n";
            return 2;
        }
        return OnFile(file, true, err, [&](QSqlDatabase& db) {
            // Tested before the prompt, so nobody types a password for a name that is already
            // taken.
            if (Accounts::Find(db, name)) {
                err << "provixm-db: пользователь " << name << " уже есть\n";
                return 1;
            }
            std::optional<QByteArray> password = NewPassword(err);
            if (!password)
                return 1;
            QString error;
            const bool ok =
                Accounts::Add(db, name, *role, *password, AuditTrail::NoAccount, &error);
            // Done before the result is looked at, so the password is cleared whether or not the
            // account was added.
            PasswordHash::Wipe(*password);
            return Written(ok, error, QStringLiteral("%1: user %2 added").arg(file, name), out,
                           err);
        });
    }
    if (action == QLatin1String("passwd") && args.size() == 3)
        return OnFile(file, true, err, [&](QSqlDatabase& db) {
            // Setting a password does not create an account: an unknown name ends with status 1
            // before the prompt.
            if (!Accounts::Find(db, name)) {
                err << "provixm-db: нет пользователя " << name << "\n";
                return 1;
            }
            std::optional<QByteArray> password = NewPassword(err);
            if (!password)
                return 1;
            QString error;
            const bool ok =
                Accounts::SetPassword(db, name, *password, AuditTrail::NoAccount, &error);
            PasswordHash::Wipe(*password);
            return Written(ok, error, QStringLiteral("%1: password of %2 set").arg(file, name), out,
                           err);
        });
    if (action == QLatin1String("disable") && args.size() == 3)
        return OnFile(file, true, err, [&](QSqlDatabase& db) {
            QString error;
            const bool ok = Accounts::Disable(db, name, AuditTrail::NoAccount, &error);
            return Written(ok, error, QStringLiteral("%1: user %2 disabled").arg(file, name), out,
                           err);
        });
    return 2;
}

} // namespace provixm::dbtool
