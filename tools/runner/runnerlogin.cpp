/*
 * Decides whether the run may go on under the accounts of the database. Check() opens the file on
 * a connection of its own, and when a login is required it gets the password, logs in and asks for
 * the right to run a test. An account that passes becomes the active one, and the connection is
 * closed again before the result is returned.
 */
#include "runnerlogin.h"

#include "core/data/currentuser.h"
#include "core/data/dbconnection.h"
#include "core/data/passwordhash.h"
#include "core/data/terminalpassword.h"
#include "core/reports/signrights.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <optional>

namespace provixm::runner {

namespace {

const QString kConnection = QStringLiteral("provixm-run-login");

// An empty optional means that the reason is already on `err`; an empty password is still a value
// and goes on to the login.
std::optional<QByteArray> PasswordFrom(const RunOptions& o, QTextStream& err) {
    if (o.PasswordFile.isEmpty()) {
        std::optional<QByteArray> typed =
            data::TerminalPassword::Read(QStringLiteral("Пароль %1: ").arg(o.User));
        if (!typed)
            err << "provixm-run: no password given for " << o.User << "\n";
        return typed;
    }
    if (const QString refusal = RunnerLogin::FileRefusal(o.PasswordFile); !refusal.isEmpty()) {
        err << "provixm-run: " << refusal << "\n";
        return std::nullopt;
    }
    QFile file(o.PasswordFile);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "provixm-run: " << o.PasswordFile << ": " << file.errorString() << "\n";
        return std::nullopt;
    }
    // The first line is the password, without its end.
    QByteArray line = file.readLine();
    // Takes off both characters of a "\r\n" end; spaces stay, as they may belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

QString RunnerLogin::FileRefusal(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1: no such password file").arg(path);
    // One bit for the group or for others is enough to refuse: mode 600 passes, 640 does not.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (info.permissions() & others)
        return QStringLiteral("%1: the password file may be readable by its owner only (chmod "
                              "600 %1)")
            .arg(path);
    return {};
}

bool RunnerLogin::Check(const RunOptions& options, QTextStream& err) {
    QString error;
    // A file that is not there is left to the run, which names it as it always did.
    if (!QFileInfo::exists(options.Db) ||
        !data::DbConnection::Open(options.Db, kConnection, &error))
        return true;
    bool ok = true;
    {
        // Qt wants no QSqlDatabase copy left when a connection is removed, so this one lives in an
        // inner block that ends before Close(). The false keeps the call from opening the
        // connection itself.
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        data::CurrentUser user;
        user.load(db);
        if (user.loginRequired()) {
            if (options.User.isEmpty()) {
                err << "provixm-run: the database holds accounts: log in with --user NAME\n";
                ok = false;
            } else if (std::optional<QByteArray> password = PasswordFrom(options, err)) {
                ok = user.logIn(db, options.User, *password);
                // Wiped before the result is looked at, so a failed login leaves no copy here
                // either.
                data::PasswordHash::Wipe(*password);
                if (!ok)
                    err << "provixm-run: вход не выполнен: неверное имя пользователя или "
                           "пароль\n";
                else if (const QString refusal = user.refusal(data::Action::RunTest);
                         !refusal.isEmpty()) {
                    err << "provixm-run: " << refusal << "\n";
                    ok = false;
                } else {
                    // The account is the operator the archived test is recorded under.
                    reports::SignRights::SetActive(user);
                }
            } else {
                // PasswordFrom() has already written why.
                ok = false;
            }
        }
    }
    data::DbConnection::Close(kConnection);
    return ok;
}

} // namespace provixm::runner
