// Accounts and roles: the rights of each role, the account store with its hashed passwords and
// audit events, the wait after three wrong logins, and provixm-db's user commands on a real file.
#include "datafixture.h"

#include "core/data/accounts.h"
#include "core/data/audittrail.h"
#include "core/data/currentuser.h"
#include "core/data/loginattempts.h"
#include "core/data/rights.h"

#include <QFile>
#include <QProcess>

namespace provixm::data::test {
namespace {

// Rights only widen from operator to verifier to administrator, and the refusal text names the
// lowest role that may do the action.
TEST(Rights, EachActionForEachRole) {
    struct Row {
        Action action;
        bool operatorMay, verifierMay, adminMay;
        const char* needed;
    };
    const Row rows[] = {
        {Action::RunTest, true, true, true, "оператор"},
        {Action::EnterNumbers, true, true, true, "оператор"},
        {Action::Archive, true, true, true, "оператор"},
        {Action::Print, true, true, true, "оператор"},
        {Action::SignProtocol, false, true, true, "поверитель"},
        {Action::EditProtocolData, false, true, true, "поверитель"},
        {Action::EditMeterTypes, false, false, true, "администратор"},
        {Action::EditPrograms, false, false, true, "администратор"},
        {Action::DeleteArchivedTest, false, false, true, "администратор"},
        {Action::ManageAccounts, false, false, true, "администратор"},
    };
    // Ties the table to Rights::AllActions, so an action added there without a row here fails the
    // test.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(Rights::AllActions().size()));
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.action));
        EXPECT_EQ(Rights::Allows(Role::Operator, r.action), r.operatorMay);
        EXPECT_EQ(Rights::Allows(Role::Verifier, r.action), r.verifierMay);
        EXPECT_EQ(Rights::Allows(Role::Admin, r.action), r.adminMay);
        EXPECT_EQ(
            Rights::RefusalText(r.action),
            QStringLiteral("Недостаточно прав: нужна роль «%1»").arg(QString::fromUtf8(r.needed)));
    }
    // Each role must survive the way to its code and back.
    for (Role role : Rights::AllRoles())
        EXPECT_EQ(Rights::RoleFromCode(Rights::RoleCode(role)), role);
    // An unknown code gives no role at all, not a default one.
    EXPECT_FALSE(Rights::RoleFromCode(QStringLiteral("root")));
}

// The caller passes the time in milliseconds, so the test needs no real waiting. The third failure
// at 3000 blocks until 3000 + 30000 = 33000: at 32999 one millisecond is left, at 33000 none.
TEST(LoginAttempts, ThirdWrongTryWaitsThirtySeconds) {
    LoginAttempts attempts;
    attempts.Failed(1000);
    attempts.Failed(2000);
    EXPECT_EQ(attempts.WaitLeft(2000), 0);
    attempts.Failed(3000);
    EXPECT_EQ(attempts.WaitLeft(3000), 30000);
    EXPECT_EQ(attempts.WaitLeft(32999), 1);
    EXPECT_EQ(attempts.WaitLeft(33000), 0);
    // After the wait three more tries are given.
    attempts.Failed(34000);
    attempts.Failed(35000);
    EXPECT_EQ(attempts.WaitLeft(35000), 0);
}

// Gives each test its own database file in a temporary folder and a side connection for looking
// into it. The tests of the command-line tool build on it too: the tool changes the file from its
// own process and the test reads the result through db.
class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        // The file has to be initialised before the side connection opens it.
        ASSERT_TRUE(DbFile::Init(file, true, &error)) << error.toStdString();
        side = std::make_unique<SideConnection>(file);
        db = side->db();
    }
    // The order of these members matters: they are destroyed from last to first, so the database
    // handle and its connection are gone before the folder is deleted.
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<SideConnection> side;
    QSqlDatabase db;
};

TEST_F(AccountsTest, NoAccountsAllowEverythingWithoutLogin) {
    CurrentUser user;
    user.load(db);
    EXPECT_FALSE(user.loginRequired());
    for (Action action : Rights::AllActions())
        EXPECT_TRUE(user.allows(action));
    // The dash stands for the actor when nobody is logged in, and the audit events below carry the
    // same mark.
    EXPECT_EQ(user.actorName(), QStringLiteral("—"));
    EXPECT_TRUE(user.statusText().isEmpty());
    // The file keeps its tables as they were: nothing is added by reading.
    EXPECT_FALSE(db.tables().contains(QStringLiteral("TAccount")));
}

TEST_F(AccountsTest, LoginChecksPasswordRoleAndDisabling) {
    QString error;
    ASSERT_TRUE(Accounts::Add(db, "petrova", Role::Verifier, "Секрет-1", "—", &error))
        << error.toStdString();
    // A taken name is refused even with another role, and so is an empty password. Neither attempt
    // appears among the events at the end of this test.
    EXPECT_FALSE(Accounts::Add(db, "petrova", Role::Admin, "x", "—", &error));
    EXPECT_FALSE(Accounts::Add(db, "sidorov", Role::Admin, "", "—", &error));
    // The password is kept only as its Argon2id hash.
    const QString hash =
        side->scalar("SELECT PHash FROM TAccount WHERE PName = 'petrova'").toString();
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(hash.contains(QStringLiteral("Секрет")));

    CurrentUser user;
    user.load(db);
    ASSERT_TRUE(user.loginRequired());
    // Nobody logged in yet: nothing is allowed.
    EXPECT_FALSE(user.allows(Action::RunTest));
    // The password differs only in the case of its first letter. A wrong password and an unknown
    // name both give a plain false, and both are recorded as failed logins.
    EXPECT_FALSE(user.logIn(db, "petrova", "секрет-1"));
    EXPECT_FALSE(user.logIn(db, "nobody", "Секрет-1"));
    ASSERT_TRUE(user.logIn(db, "petrova", "Секрет-1"));
    EXPECT_TRUE(user.allows(Action::EditProtocolData));
    EXPECT_EQ(user.refusal(Action::EditMeterTypes),
              QStringLiteral("Недостаточно прав: нужна роль «администратор»"));
    EXPECT_EQ(user.statusText(), QStringLiteral("Пользователь: petrova (поверитель)"));

    // The change works at once: the old password stops and the new one is accepted. Authenticate
    // only checks, so unlike logIn it adds no event to the list below.
    ASSERT_TRUE(Accounts::SetPassword(db, "petrova", "Новый", "admin", &error));
    EXPECT_FALSE(Accounts::Authenticate(db, "petrova", "Секрет-1"));
    EXPECT_TRUE(Accounts::Authenticate(db, "petrova", "Новый"));
    // Disabling keeps the account row and sets PEnabled to 0, after which even the right password
    // is refused.
    ASSERT_TRUE(Accounts::Disable(db, "petrova", "admin", &error));
    EXPECT_FALSE(Accounts::Authenticate(db, "petrova", "Новый"));
    // No enabled account left: the programs work without a login again.
    user.load(db);
    EXPECT_FALSE(user.loginRequired());

    // Each change and each login attempt is in the audit trail, no password in it.
    QStringList events;
    for (const AuditEntry& e : AuditTrail::Read(db)) {
        events << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(e.User, AuditTrail::ActionCode(e.What), e.Table, e.Name, e.After);
        // Neither the typed password nor its hash may reach the trail. A changed password is noted
        // in PHash by a word in place of the hash.
        EXPECT_FALSE(e.Before.contains(QStringLiteral("Секрет")) ||
                     e.After.contains(QStringLiteral("Секрет")) ||
                     e.After.contains(QStringLiteral("$argon2")));
        // Host and time differ from run to run, so they are checked for presence only and stay out
        // of the compared text.
        EXPECT_FALSE(e.Host.isEmpty());
        EXPECT_TRUE(e.Time.isValid());
    }
    // Compared as one text, so a missing, extra or misplaced event fails the test and the whole
    // list is printed.
    EXPECT_EQ(events.join('\n').toStdString(),
              (QStringList{
                   R"(— create TAccount petrova {"PEnabled":1,"PRole":"verifier"})",
                   "— failed-login TAccount petrova ",
                   "— failed-login TAccount nobody ",
                   "petrova login TAccount petrova ",
                   R"(admin change TAccount petrova {"PHash":"новый"})",
                   R"(admin change TAccount petrova {"PEnabled":0})",
               })
                  .join('\n')
                  .toStdString());
}

// provixm-db user … on a real file, the password piped to standard input.
class UserCommandTest : public AccountsTest {
protected:
    struct Result {
        int status;
        QString out;
        QString err;
    };
    // Runs the tool to its end and collects the exit code and both outputs. The checks are EXPECT
    // because the ASSERT macros return without a value and cannot be used in a function that
    // returns a Result.
    Result Db(const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.start(QStringLiteral(PROVIXM_DB_TOOL), args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        // Closing the channel gives the tool the end of its input. Without it a command reading
        // the password could wait for more until the time limit; with empty input it reports that
        // there is no password.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(UserCommandTest, AddPasswdDisableList) {
    const QString header = QStringLiteral("name\trole\tstate\n");
    Result r = Db({"user", "list", file});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, header);

    // The line break ends the password and is not part of it: Authenticate below succeeds without
    // one.
    r = Db({"user", "add", file, "ivanov", "--role", "admin"}, "Пароль-42\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    r = Db({"user", "add", file, "kozlov", "--role", "operator"}, "op\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The exit status separates two kinds of failure: 2 for a command line that is wrong in
    // itself, such as an unknown role or a missing value, and 1 for a request that was understood
    // but refused.
    for (const auto& [args, input, status, said] :
         {std::tuple{QStringList{"user", "add", file, "ivanov", "--role", "admin"},
                     QByteArray("x\n"), 1, "уже есть"},
          {QStringList{"user", "add", file, "lebedev", "--role", "boss"}, QByteArray("x\n"), 2,
           "operator, verifier or admin"},
          {QStringList{"user", "add", file, "lebedev", "--role", "admin"}, QByteArray(""), 1,
           "no password"},
          {QStringList{"user", "passwd", file, "nobody"}, QByteArray("x\n"), 1,
           "нет пользователя nobody"},
          {QStringList{"user", "add", file, "lebedev", "--role"}, QByteArray(), 2, "usage"}}) {
        r = Db(args, input);
        EXPECT_EQ(r.status, status) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(said))) << r.err.toStdString();
    }
    // Checked after the refused second "add" for ivanov, which sent the password "x": the refusal
    // must not have replaced the first one.
    EXPECT_TRUE(Accounts::Authenticate(db, "ivanov", "Пароль-42"));

    r = Db({"user", "passwd", file, "ivanov"}, "Другой\n");
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(Accounts::Authenticate(db, "ivanov", "Другой"));
    r = Db({"user", "disable", file, "kozlov"});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    r = Db({"user", "list", file});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, header + "ivanov\tadmin\tenabled\nkozlov\toperator\tdisabled\n");
    // The password is in no output and nowhere in the file in the clear.
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains(QByteArray("Другой")));
    // Two additions, one new password and one disabling make four. Listing, refused commands and
    // the Authenticate calls above add nothing.
    EXPECT_EQ(AuditTrail::Read(db, {QString(), {}, {}, QStringLiteral("TAccount")}).size(), 4);
}

TEST_F(UserCommandTest, ReferenceChangesAreInTheAuditTrail) {
    Result r = Db({"reference", "add", file, "--name", "Счетчик образцовый", "--kind", "meter",
                   "--type", "ЦЭ7008", "--serial", "501", "--class", "0.05", "--certificate", "С-1",
                   "--calibrated", "2026-01-10", "--valid-until", "2027-01-10"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // Both commands find the standard by the serial number given to "add", so the order of the
    // three calls is fixed.
    ASSERT_EQ(Db({"reference", "use", file, "501"}).status, 0);
    ASSERT_EQ(Db({"reference", "retire", file, "501"}).status, 0);
    // A refused change leaves no event.
    EXPECT_EQ(Db({"reference", "use", file, "999"}).status, 1);
    const QList<AuditEntry> events = AuditTrail::Read(db);
    // One event each for add, use and retire, oldest first. The exact count is asserted because
    // the entries are read by index below.
    ASSERT_EQ(events.size(), 3);
    for (const AuditEntry& e : events) {
        EXPECT_EQ(e.User, QStringLiteral("—"));
        EXPECT_EQ(e.Table, QStringLiteral("TReferenceStandard"));
        EXPECT_EQ(e.Name, QStringLiteral("Счетчик образцовый № 501"));
    }
    EXPECT_EQ(events[0].What, AuditAction::Create);
    EXPECT_TRUE(events[0].After.contains(QStringLiteral("\"PSerial\":\"501\"")));
    // A change stores only the column it touched, with the old value in Before and the new one in
    // After.
    EXPECT_EQ(events[2].Before, QStringLiteral(R"({"PRetired":0})"));
    EXPECT_EQ(events[2].After, QStringLiteral(R"({"PRetired":1})"));
}

// The file's own settings changed with provixm-db: a new file, the stand's identity, the failed
// tests queued again (none here: nothing changed, no event).
TEST_F(UserCommandTest, FileCommandsLeaveTheirEvents) {
    const QString fresh = dir.filePath(QStringLiteral("new.sqlite"));
    ASSERT_EQ(Db({"init", fresh}).status, 0);
    {
        // The block closes this connection before the temporary folder is removed at the end of
        // the test.
        SideConnection created(fresh);
        const QList<AuditEntry> events = AuditTrail::Read(created.db());
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].What, AuditAction::Create);
        // The key is the file name without its folder.
        EXPECT_EQ(events[0].Key, QStringLiteral("new.sqlite"));
    }
    Result r = Db({"stand-id", file, "Стенд 7"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(Db({"retry", file}).status, 0);
    const QList<AuditEntry> events = AuditTrail::Read(db);
    // Only the new stand identity is here. DbFile::Init called directly in SetUp left no event,
    // while the tool's "init" above recorded one.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].What, AuditAction::Change);
    EXPECT_EQ(events[0].Table, QStringLiteral("TLabStand"));
    EXPECT_EQ(events[0].After, QStringLiteral(R"({"PStand":"Стенд 7"})"));
    // The earlier identity must be kept with the change, but its text is not fixed by this test.
    EXPECT_FALSE(events[0].Before.isEmpty());
}

} // namespace
} // namespace provixm::data::test
