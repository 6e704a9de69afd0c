/*
 * Keeps the stand's reference standards in one table and the periods of their use in another.
 * Writers first create the tables if needed, then find the standard's row key by its serial number
 * and change the rows through that key. Readers share one column list and turn each query row into
 * a struct, giving an empty list for a file without the tables. A use period whose PTo is NULL is
 * still open and marks the standard as in use. The date checks at the end work on lists already
 * read and do not touch the database.
 */
#include "core/data/referencestandards.h"

#include "core/data/dbconnection.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace provixm::data {

namespace {

// IF NOT EXISTS lets Ensure run before every write without harming existing data. PReference holds
// the PIndex of a standard, and PTo stays NULL while that use lasts.
const char* kCreate[] = {
    "CREATE TABLE IF NOT EXISTS TReferenceStandard (PIndex INTEGER PRIMARY KEY, PName TEXT NOT "
    "NULL, PKind TEXT NOT NULL, PType TEXT NOT NULL, PSerial TEXT NOT NULL UNIQUE, PClass REAL NOT "
    "NULL, PCertificate TEXT NOT NULL, PCalibrated TEXT NOT NULL, PValidUntil TEXT NOT NULL, PLab "
    "TEXT NOT NULL DEFAULT '', PRetired INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS TReferenceUse (PReference INTEGER NOT NULL, PFrom TEXT NOT NULL, "
    "PTo TEXT)",
};

// The order must match the indexes in FromRow, and queries using this list must give
// TReferenceStandard the alias s.
const QString kColumns =
    QStringLiteral("s.PName, s.PKind, s.PType, s.PSerial, s.PClass, s.PCertificate, s.PCalibrated, "
                   "s.PValidUntil, s.PLab, s.PRetired");

// Checked before reading, so that a file without the tables is not altered and gives no query
// error.
bool holds(const QSqlDatabase& db) {
    return db.tables().contains(QStringLiteral("TReferenceStandard"));
}

// A failed query gives an empty list, just as a table without rows does; callers get no error
// text.
QList<ReferenceStandard> Read(const QSqlDatabase& db, const QString& sql) {
    QList<ReferenceStandard> out;
    if (!holds(db))
        return out;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return out;
    while (q.next())
        out.append(ReferenceStandards::FromRow(q));
    return out;
}

// Finds the row key for a serial number, compared exactly as given. PIndex stays the same when the
// serial number is edited, so later statements use it instead. Without a matching row, error names
// the serial number and the result is nullopt.
std::optional<qint64> KeyOf(const QSqlDatabase& db, const QString& serial, QString* error) {
    QSqlQuery q;
    if (!DbConnection::Exec(db,
                            QStringLiteral("SELECT PIndex, PRetired FROM TReferenceStandard "
                                           "WHERE PSerial = ?"),
                            {serial}, error, &q))
        return std::nullopt;
    if (!q.next()) {
        *error = QStringLiteral("нет эталона № %1").arg(serial);
        return std::nullopt;
    }
    return q.value(0).toLongLong();
}

} // namespace

// Reads by position, in the order of kColumns. Date text that is not ISO becomes an invalid QDate,
// which ExpiredText treats as expired. The two ExpiredAccepted fields are left unset because they
// do not come from the table.
ReferenceStandard ReferenceStandards::FromRow(const QSqlQuery& q) {
    ReferenceStandard s;
    s.Name = q.value(0).toString();
    s.Kind = q.value(1).toString();
    s.Type = q.value(2).toString();
    s.Serial = q.value(3).toString();
    s.AccuracyClass = q.value(4).toDouble();
    s.Certificate = q.value(5).toString();
    s.CalibratedOn = QDate::fromString(q.value(6).toString(), Qt::ISODate);
    s.ValidUntil = QDate::fromString(q.value(7).toString(), Qt::ISODate);
    s.Lab = q.value(8).toString();
    s.Retired = q.value(9).toInt() != 0;
    return s;
}

// Stops at the first statement that fails, leaving its error for the caller.
bool ReferenceStandards::Ensure(const QSqlDatabase& db, QString* error) {
    for (const char* sql : kCreate)
        if (!DbConnection::Exec(db, QString::fromLatin1(sql), {}, error))
            return false;
    return true;
}

bool ReferenceStandards::IsKind(const QString& kind) {
    return kind == QLatin1String("meter") || kind == QLatin1String("calculator") ||
           kind == QLatin1String("source");
}

const QStringList& ReferenceStandards::Kinds() {
    static const QStringList kinds{QStringLiteral("meter"), QStringLiteral("calculator"),
                                   QStringLiteral("source")};
    return kinds;
}

QString ReferenceStandards::KindText(const QString& kind) {
    if (kind == QLatin1String("meter"))
        return QStringLiteral("Эталонный счетчик");
    if (kind == QLatin1String("calculator"))
        return QStringLiteral("Вычислитель погрешности");
    if (kind == QLatin1String("source"))
        return QStringLiteral("Источник");
    // An unknown kind is shown as it is stored, so the operator still sees something.
    return kind;
}

QDate ReferenceStandards::ParseDate(const QString& text) {
    const QString t = text.trimmed();
    const QDate dotted = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    // The dotted form is tried first: "05.03.2024" is 5 March. Text in neither form falls through
    // to an invalid date, which the caller has to check.
    return dotted.isValid() ? dotted : QDate::fromString(t, Qt::ISODate);
}

// Reports the first problem found, in the order of the checks below. Lab may be empty and is not
// checked.
QString ReferenceStandards::Invalid(const ReferenceStandard& s) {
    // The value members are references into s, so nothing is copied; the array must not outlive
    // this call.
    const struct {
        const QString& value;
        const char* caption;
    } required[] = {{s.Name, "Наименование"},
                    {s.Type, "Тип"},
                    {s.Serial, "Заводской номер"},
                    {s.Certificate, "Свидетельство"}};
    for (const auto& r : required)
        if (r.value.trimmed().isEmpty())
            return QStringLiteral("Не заполнено поле \"%1\"").arg(QString::fromUtf8(r.caption));
    if (!IsKind(s.Kind))
        return QStringLiteral("Вид эталона: эталонный счетчик, вычислитель погрешности или "
                              "источник");
    // isfinite is needed besides the comparison: NaN <= 0 is false, so NaN would otherwise pass as
    // a positive class.
    if (!std::isfinite(s.AccuracyClass) || s.AccuracyClass <= 0)
        return QStringLiteral("Класс точности — положительное число");
    if (!s.CalibratedOn.isValid() || !s.ValidUntil.isValid())
        return QStringLiteral("Даты поверки и окончания срока — ДД.ММ.ГГГГ");
    // Both dates are known to be valid here. A certificate ending on the calibration day itself is
    // accepted.
    if (s.ValidUntil < s.CalibratedOn)
        return QStringLiteral("Срок действия свидетельства (%1) раньше даты поверки (%2)")
            .arg(s.ValidUntil.toString(QStringLiteral("dd.MM.yyyy")),
                 s.CalibratedOn.toString(QStringLiteral("dd.MM.yyyy")));
    return {};
}

// Validates before touching the database, so a refused standard does not even create the tables.
bool ReferenceStandards::Add(const QSqlDatabase& db, const ReferenceStandard& s, QString* error) {
    if (const QString invalid = Invalid(s); !invalid.isEmpty()) {
        *error = invalid;
        return false;
    }
    if (!Ensure(db, error))
        return false;
    QSqlQuery q;
    if (!DbConnection::Exec(db,
                            QStringLiteral("SELECT COUNT(*) FROM TReferenceStandard WHERE "
                                           "PSerial = ?"),
                            {s.Serial}, error, &q))
        return false;
    // The UNIQUE constraint on PSerial would refuse the duplicate too; checking first gives the
    // operator a readable message.
    if (q.next() && q.value(0).toInt() > 0) {
        *error = QStringLiteral("эталон № %1 уже записан").arg(s.Serial);
        return false;
    }
    // PRetired is left out, so a new standard starts as not retired whatever s.Retired says. A
    // null QString would be bound as SQL NULL, which the NOT NULL column PLab refuses, so it is
    // replaced by an empty, non-null string.
    return DbConnection::Exec(
        db,
        QStringLiteral("INSERT INTO TReferenceStandard (PName, PKind, PType, PSerial, PClass, "
                       "PCertificate, PCalibrated, PValidUntil, PLab) VALUES (?, ?, ?, ?, ?, ?, "
                       "?, ?, ?)"),
        {s.Name, s.Kind, s.Type, s.Serial, s.AccuracyClass, s.Certificate,
         s.CalibratedOn.toString(Qt::ISODate), s.ValidUntil.toString(Qt::ISODate),
         s.Lab.isNull() ? QStringLiteral("") : s.Lab},
        error);
}

// The serial argument finds the recorded row, while s.Serial is the number it will have
// afterwards; the two may differ.
bool ReferenceStandards::Update(const QSqlDatabase& db, const QString& serial,
                                const ReferenceStandard& s, QString* error) {
    if (const QString invalid = Invalid(s); !invalid.isEmpty()) {
        *error = invalid;
        return false;
    }
    if (!Ensure(db, error))
        return false;
    const std::optional<qint64> key = KeyOf(db, serial, error);
    if (!key)
        return false;
    QSqlQuery q;
    if (!DbConnection::Exec(db,
                            QStringLiteral("SELECT COUNT(*) FROM TReferenceStandard WHERE "
                                           "PSerial = ? AND PIndex <> ?"),
                            {s.Serial, *key}, error, &q))
        return false;
    // The query leaves out the row being edited, so saving with an unchanged serial number is not
    // taken for a duplicate.
    if (q.next() && q.value(0).toInt() > 0) {
        *error = QStringLiteral("эталон № %1 уже записан").arg(s.Serial);
        return false;
    }
    // One standard of each kind is in use at a time: the one in use keeps its kind.
    if (!DbConnection::Exec(db,
                            QStringLiteral("SELECT COUNT(*) FROM TReferenceStandard s JOIN "
                                           "TReferenceUse u ON u.PReference = s.PIndex WHERE "
                                           "s.PIndex = ? AND u.PTo IS NULL AND s.PKind <> ?"),
                            {*key, s.Kind}, error, &q))
        return false;
    // The count is above zero only when the standard has an open use and the new kind differs. A
    // meter in use cannot be saved as "source", but one not in use can.
    if (q.next() && q.value(0).toInt() > 0) {
        *error = QStringLiteral("эталон № %1 используется: его вид не меняется").arg(serial);
        return false;
    }
    // Rows in TReferenceUse point to PIndex, which is not changed here, so they stay linked even
    // under a new serial number. PRetired is not written either; Use and Retire change it.
    return DbConnection::Exec(
        db,
        QStringLiteral("UPDATE TReferenceStandard SET PName = ?, PKind = ?, PType = ?, PSerial = "
                       "?, PClass = ?, PCertificate = ?, PCalibrated = ?, PValidUntil = ?, PLab "
                       "= ? WHERE PIndex = ?"),
        {s.Name, s.Kind, s.Type, s.Serial, s.AccuracyClass, s.Certificate,
         s.CalibratedOn.toString(Qt::ISODate), s.ValidUntil.toString(Qt::ISODate),
         s.Lab.isNull() ? QStringLiteral("") : s.Lab, *key},
        error);
}

QList<ReferenceStandard> ReferenceStandards::List(const QSqlDatabase& db) {
    return Read(db, QStringLiteral("SELECT %1 FROM TReferenceStandard s ORDER BY s.PName, "
                                   "s.PSerial")
                        .arg(kColumns));
}

// The join keeps standards with an open use period. Sorting is by the stored kind, so calculator
// comes before meter and meter before source.
QList<ReferenceStandard> ReferenceStandards::InUse(const QSqlDatabase& db) {
    return Read(db, QStringLiteral("SELECT %1 FROM TReferenceStandard s JOIN TReferenceUse u ON "
                                   "u.PReference = s.PIndex WHERE u.PTo IS NULL ORDER BY s.PKind")
                        .arg(kColumns));
}

// Closes the open use of the same kind, clears the retired flag, then opens a new period. The
// closing must come first: the new row also has PTo NULL and would be ended at once by that
// UPDATE. Each step runs only if the one before succeeded. Calling this for the standard already
// in use ends its period and starts another.
bool ReferenceStandards::Use(const QSqlDatabase& db, const QString& serial, const QDateTime& from,
                             QString* error) {
    if (!Ensure(db, error))
        return false;
    const std::optional<qint64> key = KeyOf(db, serial, error);
    if (!key)
        return false;
    // One UTC text serves as both the end of the old period and the start of the new one, so the
    // history has no gap between them.
    const QString at = from.toUTC().toString(Qt::ISODate);
    // The one of the same kind used until now ends here.
    return DbConnection::Exec(db,
                              QStringLiteral("UPDATE TReferenceUse SET PTo = ? WHERE PTo IS NULL "
                                             "AND PReference IN (SELECT PIndex FROM "
                                             "TReferenceStandard WHERE PKind = (SELECT PKind "
                                             "FROM TReferenceStandard WHERE PIndex = ?))"),
                              {at, *key}, error) &&
           DbConnection::Exec(db,
                              QStringLiteral("UPDATE TReferenceStandard SET PRetired = 0 WHERE "
                                             "PIndex = ?"),
                              {*key}, error) &&
           DbConnection::Exec(db,
                              QStringLiteral("INSERT INTO TReferenceUse (PReference, PFrom) "
                                             "VALUES (?, ?)"),
                              {*key, at}, error);
}

// Ends the standard's open use, if it has one, and sets the retired flag. The row is not deleted,
// so List still returns it and its past periods keep their reference. Use can bring it back.
bool ReferenceStandards::Retire(const QSqlDatabase& db, const QString& serial, const QDateTime& at,
                                QString* error) {
    if (!Ensure(db, error))
        return false;
    const std::optional<qint64> key = KeyOf(db, serial, error);
    if (!key)
        return false;
    return DbConnection::Exec(db,
                              QStringLiteral("UPDATE TReferenceUse SET PTo = ? WHERE PTo IS NULL "
                                             "AND PReference = ?"),
                              {at.toUTC().toString(Qt::ISODate), *key}, error) &&
           DbConnection::Exec(db,
                              QStringLiteral("UPDATE TReferenceStandard SET PRetired = 1 WHERE "
                                             "PIndex = ?"),
                              {*key}, error);
}

QString ReferenceStandard::ExpiredNote() const {
    // Either a name or a time is enough to count as a decision; the note is empty only when both
    // are missing.
    if (ExpiredAcceptedBy.isEmpty() && !ExpiredAcceptedAt.isValid())
        return {};
    return QStringLiteral("Срок поверки истек; испытание продолжено по решению %1 %2")
        .arg(ExpiredAcceptedBy,
             ExpiredAcceptedAt.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

QList<ReferenceStandard> ReferenceStandards::Expired(const QList<ReferenceStandard>& standards,
                                                     const QDate& today) {
    QList<ReferenceStandard> out;
    // Asks ExpiredText about a list of one, so both methods follow the same rule for what has
    // expired.
    for (const ReferenceStandard& s : standards)
        if (!ExpiredText({s}, today).isEmpty())
            out.append(s);
    return out;
}

QString ReferenceStandards::ExpiredText(const QList<ReferenceStandard>& standards,
                                        const QDate& today) {
    // The last day still counts as valid: a certificate valid until 31 March is reported from 1
    // April on. A missing or unreadable date counts as expired. The first match in list order is
    // reported, not the oldest.
    for (const ReferenceStandard& s : standards)
        if (!s.ValidUntil.isValid() || s.ValidUntil < today)
            return QStringLiteral("Срок поверки эталона %1 № %2 истек %3")
                .arg(s.Name, s.Serial, s.ValidUntil.toString(QStringLiteral("dd.MM.yyyy")));
    return {};
}

QString ReferenceStandards::EndingText(const QList<ReferenceStandard>& standards,
                                       const QDate& today, int days) {
    // Both ends of the window are included: on 1 March with 30 days, certificates ending from 1 to
    // 31 March match. Those already ended or without a valid date are left to ExpiredText, so a
    // standard is not reported by both.
    for (const ReferenceStandard& s : standards)
        if (s.ValidUntil.isValid() && s.ValidUntil >= today && s.ValidUntil <= today.addDays(days))
            return QStringLiteral("Срок поверки эталона %1 № %2 истекает %3")
                .arg(s.Name, s.Serial, s.ValidUntil.toString(QStringLiteral("dd.MM.yyyy")));
    return {};
}

} // namespace provixm::data
