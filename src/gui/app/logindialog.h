#pragma once

#include "core/data/loginattempts.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace provixm::data {
class CurrentUser;
}

namespace provixm::gui {

// "Вход": the user's name and password, asked at start once the database file holds accounts.
// Three wrong tries make the next one wait (30 s), counted down by a timer while the window
// stays responsive; accepted once `user` is logged in.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QSqlDatabase& db, data::CurrentUser& user, QWidget* parent = nullptr,
                qint64 waitMs = data::LoginAttempts::WaitMs);

    static inline const QString Title = QStringLiteral("Вход");
    static inline const QString WrongText = QStringLiteral("Неверное имя пользователя или пароль");
    // "Повторите вход через N с" while the wait after three wrong tries runs.
    static QString waitText(int seconds);

private:
    void tryLogin();
    void tick();
    void setWaiting(bool waiting);

    QSqlDatabase db_;
    data::CurrentUser& user_;
    data::LoginAttempts attempts_;
    QElapsedTimer clock_;
    QTimer* wait_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* login_ = nullptr;
};

} // namespace provixm::gui
