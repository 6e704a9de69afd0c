#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::data {

// What an event of the audit trail records.
enum class AuditAction {
    Create,
    Change,
    Delete,
    Import,
    Archive,
    Sign,
    Reprint,
    Login,
    FailedLogin
};

// One change as its writer describes it: who, what, which object and the changed columns.
struct AuditEvent {
    // The account that did it, or "—" while the file holds no account.
    QString User;
    AuditAction What = AuditAction::Change;
    QString Table;
    QString Key;
    // The object's readable name: a type designation, a program's name, an account.
    QString Name;
    QJsonObject Before;
    QJsonObject After;
};

// An event as the trail holds it, with the time (UTC), the operating system's user and the host.
struct AuditEntry {
    qint64 Index = 0;
    QDateTime Time;
    QString User;
    QString OsUser;
    QString Host;
    AuditAction What = AuditAction::Change;
    QString Table;
    QString Key;
    QString Name;
    QString Before;
    QString After;
};

// The audit trail: an added table (TAuditEvent) of events, each written by the caller inside the
// transaction of the change it records, so that no change is kept without its event.
class AuditTrail {
public:
    static inline const QString NoAccount = QStringLiteral("—");

    static bool Ensure(const QSqlDatabase& db, QString* error);
    // Writes `event` stamped with the time, the OS user and the host; call it inside the
    // change's transaction.
    static bool Record(const QSqlDatabase& db, const AuditEvent& event, QString* error);

    // The row of `table` whose PIndex is `key`, column by column; empty when there is none.
    static QJsonObject Row(const QSqlDatabase& db, const QString& table, qint64 key);
    // Records a change of the row `key` of `table`: `before` as read before the write (empty
    // for a new row), the row as it is now after it (empty once deleted), changed columns only.
    static bool RecordRow(const QSqlDatabase& db, const QString& user, AuditAction what,
                          const QString& table, qint64 key, const QString& name, QJsonObject before,
                          QString* error);
    // Leaves in `before` and `after` only the columns whose values differ.
    static void KeepChanged(QJsonObject& before, QJsonObject& after);

    struct Filter {
        QString User;  // empty: any
        QDate From;    // invalid: no lower bound (UTC dates)
        QDate To;      // invalid: no upper bound, inclusive
        QString Table; // empty: any
    };
    // The events matching `filter`, oldest first; none for a file without the table.
    static QList<AuditEntry> Read(const QSqlDatabase& db, const Filter& filter = {});

    // "create", "change", …: the code kept in the file.
    static QString ActionCode(AuditAction what);
    static std::optional<AuditAction> ActionFromCode(const QString& code);
    // "Создание", "Изменение", …: as the journal page shows it.
    static QString ActionName(AuditAction what);
    // "Типы приборов" for TTip, …: the object's kind as the journal shows it; the table's own
    // name when it has none.
    static QString ObjectName(const QString& table);
    static QString OsUser();
    static QString Host();

    // The account this program logged in, set once by its front end after the login; events
    // written by the core's stores go under it. "—" while nobody logged in.
    static void SetActor(const QString& account);
    static QString Actor();
};

} // namespace provixm::data
