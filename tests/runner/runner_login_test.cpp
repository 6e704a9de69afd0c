// provixm-run once the database holds accounts: a run needs --user and the right password, from
// standard input or from a password file nobody but its owner may read; the login is in the audit
// trail. Without accounts the other runner tests run as always, with no login.
#include "standrunfixture.h"

#include "core/data/accounts.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"

#include <QFile>
#include <QProcess>

namespace provixm::runner::test {
namespace {

class RunnerLogin : public testsupport::StandRunFixture {
protected:
    void SetUp() override {
        testsupport::StandRunFixture::SetUp();
        QString error;
        ASSERT_TRUE(data::DbConnection::Open(db, kSide, &error)) << error.toStdString();
        QSqlDatabase side = QSqlDatabase::database(kSide, false);
        ASSERT_TRUE(
            data::Accounts::Add(side, "kozlov", data::Role::Operator, "Пуск-7", "—", &error))
            << error.toStdString();
    }
    void TearDown() override {
        data::DbConnection::Close(kSide);
        testsupport::StandRunFixture::TearDown();
    }
    struct Result {
        int status = -1;
        QString err;
    };
    // provixm-run in the test's folder with `input` on its standard input.
    Result Run(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(RUNNER_EXE), args);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    QString PasswordFile(const QByteArray& text, QFileDevice::Permissions permissions) {
        const QString path = dir.filePath(QStringLiteral("password"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        EXPECT_TRUE(f.setPermissions(permissions));
        return path;
    }

    static inline const QString kSide = QStringLiteral("runner-login-side");
};

TEST_F(RunnerLogin, RunsOnlyAfterTheRightPassword) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const QStringList run = {
        "--port",   stand.path(), "--type", "Альфа-1",      "--program",
        "Короткая", "--places",   "1",      "--time-scale", QString::number(kScale)};
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    Result r = Run(run);
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--user NAME"))) << r.err.toStdString();

    r = Run(run + QStringList{"--user", "kozlov"}, "неверный\n");
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("неверное имя пользователя или пароль")));

    // A password file the group or others may read is refused before it is read.
    const QString shared =
        PasswordFile("Пуск-7\n", owner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    r = Run(run + QStringList{"--user", "kozlov", "--password-file", shared});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("readable by its owner only")))
        << r.err.toStdString();

    r = Run(run +
            QStringList{"--user", "kozlov", "--password-file", PasswordFile("Пуск-7\n", owner)});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    r = Run(run + QStringList{"--user", "kozlov", "--archive", "--numbers", "101"}, "Пуск-7\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("Пуск-7")));

    // The logins, and the archived test under the account that ran it.
    QStringList events;
    for (const data::AuditEntry& e : data::AuditTrail::Read(QSqlDatabase::database(kSide, false)))
        if (e.What == data::AuditAction::Login || e.What == data::AuditAction::FailedLogin ||
            e.What == data::AuditAction::Archive)
            events << data::AuditTrail::ActionCode(e.What) + '/' + e.User;
    EXPECT_EQ(events.join(' ').toStdString(),
              "failed-login/— login/kozlov login/kozlov archive/kozlov");
}

} // namespace
} // namespace provixm::runner::test
