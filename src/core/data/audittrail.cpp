/*
 * Keeps the audit trail as rows of one table in the database file and turns them back into entries
 * for reading. RecordRow reads a row as it stands after a write, lets KeepChanged strip the equal
 * columns and hands the rest to Record, which makes the table if needed, stamps the event and
 * inserts it. No transaction is opened here: the caller's own must cover both the change and its
 * event. The account set by SetActor is one value for the whole program; Record does not look it
 * up but takes the user from the event.
 */
#include "core/data/audittrail.h"

#include "core/data/dbconnection.h"

#include <QDir>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>
#include <QVariant>

namespace provixm::data {

namespace {

const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS TAuditEvent (PIndex INTEGER PRIMARY KEY, PTime TEXT NOT NULL, "
    "PUser TEXT NOT NULL, POsUser TEXT NOT NULL, PHost TEXT NOT NULL, PAction TEXT NOT NULL, "
    "PTable TEXT NOT NULL, PKey TEXT NOT NULL, PName TEXT NOT NULL, PBefore TEXT NOT NULL, "
    "PAfter TEXT NOT NULL)";

struct Code {
    AuditAction what;
    const char* code;
    const char* name;
};

// Serves both directions, from action to stored code or shown name and from code to action. The
// codes are kept in the file, so a changed code would no longer match the rows already written. A
// new action needs its line here, or ActionCode returns a null text for it.
const Code kCodes[] = {
    {AuditAction::Create, "create", "Создание"},
    {AuditAction::Change, "change", "Изменение"},
    {AuditAction::Delete, "delete", "Удаление"},
    {AuditAction::Import, "import", "Импорт"},
    {AuditAction::Archive, "archive", "Архивирование"},
    {AuditAction::Sign, "sign", "Подпись"},
    {AuditAction::Reprint, "reprint", "Повторная печать"},
    {AuditAction::Login, "login", "Вход"},
    {AuditAction::FailedLogin, "failed-login", "Неудачный вход"},
};

// An empty object becomes an empty text, not "{}", so a side without columns, such as the state
// before a new row, is stored blank.
QString Json(const QJsonObject& o) {
    return o.isEmpty() ? QStringLiteral("")
                       : QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A null text would be a NULL in the file: an empty one instead.
QString Text(const QString& s) {
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

namespace {

// Held inside a function so that the name is built at first use, whatever the order in which
// static objects are initialised.
QString& actor() {
    static QString name;
    return name;
}

} // namespace

void AuditTrail::SetActor(const QString& account) {
    actor() = account;
}

QString AuditTrail::Actor() {
    return actor().isEmpty() ? NoAccount : actor();
}

bool AuditTrail::Ensure(const QSqlDatabase& db, QString* error) {
    return DbConnection::Exec(db, QString::fromLatin1(kCreate), {}, error);
}

bool AuditTrail::Record(const QSqlDatabase& db, const AuditEvent& e, QString* error) {
    // A file without the table gets it with its first event; when that fails nothing is inserted
    // and the caller can roll its change back.
    if (!Ensure(db, error))
        return false;
    // The values follow the order of the columns named in the statement. The time is written in
    // UTC with the year first, so the texts sort by time, which the date bounds in Read depend on.
    return DbConnection::Exec(
        db,
        QStringLiteral("INSERT INTO TAuditEvent (PTime, PUser, POsUser, PHost, PAction, PTable, "
                       "PKey, PName, PBefore, PAfter) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
         e.User.isEmpty() ? NoAccount : e.User, OsUser(), Host(), ActionCode(e.What), Text(e.Table),
         Text(e.Key), Text(e.Name), Json(e.Before), Json(e.After)},
        error);
}

QJsonObject AuditTrail::Row(const QSqlDatabase& db, const QString& table, qint64 key) {
    QSqlQuery q;
    QString error;
    QJsonObject row;
    // A table name cannot be a bound value, so it goes into the text and only the key is bound. A
    // failed query gives the same empty object as a missing row.
    if (!DbConnection::Exec(db, QStringLiteral("SELECT * FROM %1 WHERE PIndex = ?").arg(table),
                            {key}, &error, &q) ||
        !q.next())
        return row;
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i) != QLatin1String("PIndex"))
            row.insert(record.fieldName(i), QJsonValue::fromVariant(q.value(i)));
    return row;
}

bool AuditTrail::RecordRow(const QSqlDatabase& db, const QString& user, AuditAction what,
                           const QString& table, qint64 key, const QString& name,
                           QJsonObject before, QString* error) {
    // Must run after the write and on the same connection, which sees its own uncommitted row. Run
    // before it, both sides would be equal and the event would hold no columns.
    QJsonObject after = Row(db, table, key);
    KeepChanged(before, after);
    return Record(db, {user, what, table, QString::number(key), name, before, after}, error);
}

void AuditTrail::KeepChanged(QJsonObject& before, QJsonObject& after) {
    // keys() returns a separate list, so columns can be removed inside the loop. With before {A:
    // 1, B: 2} and after {A: 1, B: 3}, A goes and {B: 2} and {B: 3} remain. A new row has an empty
    // before, so its after stays whole; a deleted row keeps its whole before.
    for (const QString& key : before.keys())
        if (after.contains(key) && after.value(key) == before.value(key)) {
            before.remove(key);
            after.remove(key);
        }
}

QList<AuditEntry> AuditTrail::Read(const QSqlDatabase& db, const Filter& f) {
    QList<AuditEntry> out;
    if (!db.tables().contains(QStringLiteral("TAuditEvent")))
        return out;
    QString sql = QStringLiteral("SELECT PIndex, PTime, PUser, POsUser, PHost, PAction, PTable, "
                                 "PKey, PName, PBefore, PAfter FROM TAuditEvent WHERE 1 = 1");
    QVariantList binds;
    if (!f.User.isEmpty()) {
        sql += QStringLiteral(" AND PUser = ?");
        binds << f.User;
    }
    // PTime is compared as text. A bare day is the beginning of every timestamp of that day and
    // sorts before them, so the first day is taken in whole.
    if (f.From.isValid()) {
        sql += QStringLiteral(" AND PTime >= ?");
        binds << f.From.toString(Qt::ISODate);
    }
    // The bound is the start of the day after To: with To on the 5th the test is "before the 6th",
    // which keeps an event at 23:59 on the 5th.
    if (f.To.isValid()) {
        sql += QStringLiteral(" AND PTime < ?");
        binds << f.To.addDays(1).toString(Qt::ISODate);
    }
    if (!f.Table.isEmpty()) {
        sql += QStringLiteral(" AND PTable = ?");
        binds << f.Table;
    }
    sql += QStringLiteral(" ORDER BY PIndex");
    QSqlQuery q;
    QString error;
    if (!DbConnection::Exec(db, sql, binds, &error, &q))
        return out;
    while (q.next()) {
        AuditEntry e;
        e.Index = q.value(0).toLongLong();
        e.Time = QDateTime::fromString(q.value(1).toString(), Qt::ISODateWithMs);
        e.User = q.value(2).toString();
        e.OsUser = q.value(3).toString();
        e.Host = q.value(4).toString();
        // An unknown code is read as a change, so the event still appears in the list.
        e.What = ActionFromCode(q.value(5).toString()).value_or(AuditAction::Change);
        e.Table = q.value(6).toString();
        e.Key = q.value(7).toString();
        e.Name = q.value(8).toString();
        e.Before = q.value(9).toString();
        e.After = q.value(10).toString();
        out.append(e);
    }
    return out;
}

QString AuditTrail::ActionCode(AuditAction what) {
    for (const Code& c : kCodes)
        if (c.what == what)
            return QString::fromLatin1(c.code);
    return {};
}

std::optional<AuditAction> AuditTrail::ActionFromCode(const QString& code) {
    for (const Code& c : kCodes)
        if (code == QLatin1String(c.code))
            return c.what;
    return std::nullopt;
}

QString AuditTrail::ActionName(AuditAction what) {
    for (const Code& c : kCodes)
        if (c.what == what)
            return QString::fromUtf8(c.name);
    return {};
}

QString AuditTrail::OsUser() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    // Last resort when no variable is set: a home folder /home/operator gives "operator".
    if (user.isEmpty())
        user = QDir::home().dirName();
    return user.isEmpty() ? NoAccount : user;
}

QString AuditTrail::Host() {
    return QSysInfo::machineHostName();
}

} // namespace provixm::data
