// "Вход" on a real database file with an account: typed into as an operator types, three wrong
// tries make it wait (a short wait here) with the fields off, then the right password logs in.
#include "screenshot.h"

#include "core/data/accounts.h"
#include "core/data/currentuser.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "gui/app/logindialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace provixm;

// Both tests share one database file and one named connection, set up once before them. Each
// builds its own CurrentUser and dialog, so a login in one is not carried into the other through
// these objects.
class LoginDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Open, db() and Close must all use this same name, since Qt looks connections up by it.
    const QString connection_ = QStringLiteral("login-test");

    // The false keeps this lookup from opening the connection itself; opening is left to
    // DbConnection::Open.
    QSqlDatabase db() { return QSqlDatabase::database(connection_, false); }

private slots:
    // The order matters: Init makes the file, Open connects to it, and only then can the account
    // be added through db(). A failed check here keeps the tests from running.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString file = dir_.filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        QVERIFY2(data::DbFile::Init(file, true, &error), qPrintable(error));
        QVERIFY2(data::DbConnection::Open(file, connection_, &error), qPrintable(error));
        QSqlDatabase database = db();
        QVERIFY(
            data::Accounts::Add(database, "ivanov", data::Role::Verifier, "Верный-1", "—", &error));
    }
    void cleanupTestCase() { data::DbConnection::Close(connection_); }

    void threeWrongTriesWaitThenTheRightOneLogsIn() {
        data::CurrentUser user;
        user.load(db());
        // The account added in initTestCase is what makes a login necessary.
        QVERIFY(user.loginRequired());
        // The shortened wait of 1500 ms is announced as 2 seconds below and ends well inside the
        // 5000 ms the test allows.
        gui::LoginDialog dialog(db(), user, nullptr, 1500);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Вход"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("EUser"));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("EPassword"));
        auto* login = dialog.findChild<QPushButton*>(QStringLiteral("BLogin"));
        auto* message = dialog.findChild<QLabel*>(QStringLiteral("LMessage"));
        QVERIFY(name && password && login && message);
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        QTest::keyClicks(name, QStringLiteral("ivanov"));
        // Return in the password field submits. The third try must also leave the dialog open and
        // the field empty, although it starts the wait.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(password, QStringLiteral("wrong"));
            QTest::keyClick(password, Qt::Key_Return);
            QVERIFY(dialog.isVisible());
            // The typed password does not stay in the field.
            QVERIFY(password->text().isEmpty());
        }
        // Checked straight after the loop, before the wait can run out and clear the text.
        QCOMPARE(message->text(), gui::LoginDialog::waitText(2));
        QVERIFY(!login->isEnabled() && !password->isEnabled());
        gui::test::Screenshot::save(dialog, QStringLiteral("login-wait"));
        // The window stays responsive while it waits; then the fields come back.
        QTRY_VERIFY_WITH_TIMEOUT(login->isEnabled(), 5000);
        QVERIFY(password->isEnabled());
        QVERIFY(message->text().isEmpty());
        QVERIFY(!user.loggedIn());

        // Cyrillic has no key codes offscreen: typed as the input method puts it in.
        password->insert(QStringLiteral("Верный-1"));
        QTest::mouseClick(login, Qt::LeftButton);
        // The dialog was shown without exec(), so the outcome is read from result() after the
        // click.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(user.loggedIn());
        QCOMPARE(user.account()->Name, QStringLiteral("ivanov"));
    }

    // No account is called "nobody" and the password is left empty; one such try gives the plain
    // refusal and does not end the dialog.
    void aWrongTryNamesItAndCancelEndsIt() {
        data::CurrentUser user;
        user.load(db());
        gui::LoginDialog dialog(db(), user);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("EUser")),
                         QStringLiteral("nobody"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BLogin")), Qt::LeftButton);
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("LMessage"))->text(),
                 gui::LoginDialog::WrongText);
        gui::test::Screenshot::save(dialog, QStringLiteral("login-wrong"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BCancel")),
                          Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!user.loggedIn());
    }
};

QTEST_MAIN(LoginDialogTest)
#include "logindialog_test.moc"
