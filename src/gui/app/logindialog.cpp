/*
 * Asks for a name and password, has user_ check them against the database, and is accepted only
 * after a successful login. attempts_ decides how long the next try must wait, working with the
 * milliseconds that clock_ has counted since the dialog was built. During a wait a single-shot
 * timer calls tick, which renews the message and starts the timer again until the time is up.
 */
#include "gui/app/logindialog.h"

#include "core/data/currentuser.h"
#include "core/data/passwordhash.h"
#include "gui/binding/binding.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace provixm::gui {

LoginDialog::LoginDialog(const QSqlDatabase& db, data::CurrentUser& user, QWidget* parent,
                         qint64 waitMs)
    : QDialog(parent), db_(db), user_(user), attempts_(waitMs) {
    setObjectName(QStringLiteral("TFLogin"));
    setWindowTitle(Title);
    name_ = named(new QLineEdit, "EUser");
    password_ = named(new QLineEdit, "EPassword");
    password_->setEchoMode(QLineEdit::Password);
    message_ = named(new QLabel, "LMessage");
    message_->setStyleSheet(QStringLiteral("color: #800000;"));
    // The label starts empty, so room for the error text is reserved now and the dialog need not
    // widen when it appears.
    message_->setMinimumWidth(message_->fontMetrics().horizontalAdvance(WrongText) + 8);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Пользователь:"), name_);
    form->addRow(QStringLiteral("Пароль:"), password_);
    auto* buttons = new QDialogButtonBox;
    login_ =
        named(buttons->addButton(QStringLiteral("Войти"), QDialogButtonBox::AcceptRole), "BLogin");
    login_->setDefault(true);
    named(buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole), "BCancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &LoginDialog::tryLogin);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(message_);
    layout->addWidget(buttons);
    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, &LoginDialog::tick);
    clock_.start();
    name_->setFocus();
}

QString LoginDialog::waitText(int seconds) {
    return QStringLiteral("Повторите вход через %1 с").arg(seconds);
}

void LoginDialog::tryLogin() {
    // Checked here too, so that a try arriving during the wait is neither tested nor counted,
    // whatever state the widgets are in.
    if (attempts_.WaitLeft(clock_.elapsed()) > 0)
        return;
    // The bytes are held in a variable of their own so that they can be passed to Wipe, which must
    // come after logIn has used them. The name is trimmed, but spaces in the password count.
    QByteArray password = password_->text().toUtf8();
    const bool ok = user_.logIn(db_, name_->text().trimmed(), password);
    data::PasswordHash::Wipe(password);
    password_->clear();
    if (ok) {
        attempts_.Succeeded();
        accept();
        return;
    }
    attempts_.Failed(clock_.elapsed());
    message_->setText(WrongText);
    password_->setFocus();
    if (attempts_.WaitLeft(clock_.elapsed()) > 0) {
        // Disables the input, then calls tick directly, so the countdown replaces the error text
        // at once and not a second later.
        setWaiting(true);
        tick();
    }
}

// Counts the wait down once a second and gives the fields back when it has run out.
void LoginDialog::tick() {
    const qint64 left = attempts_.WaitLeft(clock_.elapsed());
    if (left <= 0) {
        // The fields are enabled before the focus is set, since a disabled field cannot take it.
        setWaiting(false);
        message_->clear();
        password_->setFocus();
        return;
    }
    // Seconds are rounded up, so 0 is not shown while time is left: 2500 ms gives 3 and 1 ms gives
    // 1.
    message_->setText(waitText(static_cast<int>((left + 999) / 1000)));
    // The last step is shortened to what remains: from 2500 ms the timer runs 1000, 1000 and then
    // 500 ms.
    wait_->start(static_cast<int>(std::min<qint64>(left, 1000)));
}

// The cancel button is left alone, so the dialog can be closed during a wait.
void LoginDialog::setWaiting(bool waiting) {
    name_->setEnabled(!waiting);
    password_->setEnabled(!waiting);
    login_->setEnabled(!waiting);
}

} // namespace provixm::gui
