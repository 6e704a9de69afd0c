/*
 * Keeps a test's progress in three SQLite tables: a header row with state and set-up, one
 * replaceable record per point, and a growing list of values. Begin creates the tables, abandons a
 * header still running and returns the new key, which the later writes take. Those writes test in
 * SQL that the header is still Running, so one that arrives after Close changes nothing and still
 * reports success. The readers look for the header table first and return an empty result when it
 * is absent.
 */
#include "core/data/runjournalstore.h"

#include "core/data/dbconnection.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariant>

namespace provixm::data {

namespace {

// The key over journal and point is what lets WritePoint replace a point's row instead of adding a
// second. Values have a key of their own that only grows, so repeated equal values at one place
// are kept and can be read back in order of arrival.
const char* const kCreate[] = {
    "CREATE TABLE IF NOT EXISTS \"TRunJournal\" (\"PIndex\" INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\"PState\" INTEGER NOT NULL, \"PStarted\" TEXT NOT NULL, \"PLastWrite\" TEXT NOT NULL, "
    "\"PEnded\" TEXT, \"PSetup\" TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS \"TRunJournalPoint\" (\"PJournal\" INTEGER NOT NULL, "
    "\"PNumPoint1\" INTEGER NOT NULL, \"PRecord\" TEXT NOT NULL, \"PDone\" INTEGER NOT NULL, "
    "PRIMARY KEY (\"PJournal\", \"PNumPoint1\"))",
    "CREATE TABLE IF NOT EXISTS \"TRunJournalValue\" (\"PIndex\" INTEGER PRIMARY KEY "
    "AUTOINCREMENT, \"PJournal\" INTEGER NOT NULL, \"PNumPoint1\" INTEGER NOT NULL, "
    "\"PPlace\" INTEGER NOT NULL, \"PValue\" REAL NOT NULL)",
};

// UTC, so that a journal's times do not shift with the machine's time zone; ReadHeader must parse
// with this same format.
QString Now() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString Json(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Text that is not valid JSON, or whose top level is an array, gives an empty object and no error.
QJsonObject Object(const QString& text) {
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Asks SQLite's own catalogue, so a file without a journal is an ordinary answer and not a failed
// query. One table stands for the three, since Ensure creates them together.
bool HasJournal(QSqlDatabase& db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral(
               "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'TRunJournal'")) &&
           q.next();
}

// `where` is pasted into the SQL text, so it must be a constant condition with its values passed
// in `binds`. When several rows match, the highest key, that is the newest journal, is returned. A
// failed query and no match both give nullopt.
std::optional<RunJournalStore::Header> ReadHeader(QSqlDatabase& db, const QString& where,
                                                  const QVariantList& binds) {
    if (!HasJournal(db))
        return std::nullopt;
    QSqlQuery q(db);
    if (!DbConnection::Exec(
            db,
            QStringLiteral("SELECT PIndex, PState, PStarted, PLastWrite, PSetup FROM TRunJournal "
                           "WHERE %1 ORDER BY PIndex DESC LIMIT 1")
                .arg(where),
            binds, nullptr, &q) ||
        !q.next())
        return std::nullopt;
    RunJournalStore::Header h;
    h.Key = q.value(0).toLongLong();
    // The file holds the enumerators' numbers, so renumbering State would change the meaning of
    // journals already written.
    h.JournalState = RunJournalStore::State(q.value(1).toInt());
    h.Started = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs);
    h.LastWrite = QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs);
    h.Setup = Object(q.value(4).toString());
    return h;
}

} // namespace

QJsonArray RunJournalStore::Header::Resumptions() const {
    return Setup.value(QStringLiteral("resumed")).toArray();
}

bool RunJournalStore::Ensure(QSqlDatabase& db, QString* error) {
    for (const char* sql : kCreate)
        if (!DbConnection::Exec(db, QString::fromLatin1(sql), {}, error))
            return false;
    return true;
}

std::optional<qint64> RunJournalStore::Begin(QSqlDatabase& db, const QJsonObject& setup,
                                             QString* error) {
    std::optional<qint64> key;
    // Abandoning the old header and adding the new one belong together: done apart, a failed
    // insert would leave the earlier test abandoned with no journal in its place.
    const bool ok = DbConnection::InTransaction(
        db,
        [&] {
            if (!Ensure(db, error) ||
                !DbConnection::Exec(db,
                                    QStringLiteral("UPDATE TRunJournal SET PState = ?, PEnded = ? "
                                                   "WHERE PState = ?"),
                                    {int(State::Abandoned), Now(), int(State::Running)}, error))
                return false;
            QSqlQuery q(db);
            // Read once, so that a new journal's start and last write are exactly equal.
            const QString now = Now();
            if (!DbConnection::Exec(
                    db,
                    QStringLiteral("INSERT INTO TRunJournal (PState, PStarted, PLastWrite, "
                                   "PSetup) VALUES (?, ?, ?, ?)"),
                    {int(State::Running), now, now, Json(setup)}, error, &q))
                return false;
            key = q.lastInsertId().toLongLong();
            return true;
        },
        error);
    // The lambda may have set `key` before the transaction failed to complete, so the key is
    // handed out only on overall success.
    return ok ? key : std::nullopt;
}

bool RunJournalStore::WritePoint(QSqlDatabase& db, qint64 journal, int point,
                                 const QJsonObject& record, bool done, QString* error) {
    return DbConnection::InTransaction(
        db,
        [&] {
            QSqlQuery q(db);
            if (!DbConnection::Exec(
                    db,
                    QStringLiteral("UPDATE TRunJournal SET PLastWrite = ? WHERE PIndex = ? AND "
                                   "PState = ?"),
                    {Now(), journal, int(State::Running)}, error, &q))
                return false;
            // The update above also serves as the test for a running journal. No row touched means
            // that it has ended or does not exist; the point is then dropped and the call still
            // succeeds.
            if (q.numRowsAffected() == 0)
                return true;
            return DbConnection::Exec(
                db,
                QStringLiteral("INSERT OR REPLACE INTO TRunJournalPoint (PJournal, "
                               "PNumPoint1, PRecord, PDone) VALUES (?, ?, ?, ?)"),
                {journal, point, Json(record), int(done)}, error);
        },
        error);
}

bool RunJournalStore::AddValue(QSqlDatabase& db, qint64 journal, int point, int place, double value,
                               QString* error) {
    // The SELECT yields one row while the journal is Running and none otherwise, so the test and
    // the insert are a single statement. `journal` is bound twice: first as the value to store,
    // then for the test.
    return DbConnection::Exec(
        db,
        QStringLiteral("INSERT INTO TRunJournalValue (PJournal, PNumPoint1, PPlace, PValue) "
                       "SELECT ?, ?, ?, ? WHERE EXISTS (SELECT 1 FROM TRunJournal WHERE "
                       "PIndex = ? AND PState = ?)"),
        {journal, point, place, value, journal, int(State::Running)}, error);
}

bool RunJournalStore::UpdateSetup(QSqlDatabase& db, qint64 journal, const QJsonObject& setup,
                                  QString* error) {
    // The interruptions noted so far stay, whatever set-up the running test writes.
    QJsonObject merged = setup;
    // A set-up that brings its own "resumed" list is written as it is. NoteResumed relies on this:
    // its list, already one entry longer, must not be replaced by the stored one.
    if (!merged.contains(QStringLiteral("resumed")))
        if (const std::optional<Header> h = Find(db, journal); h && !h->Resumptions().isEmpty())
            merged.insert(QStringLiteral("resumed"), h->Resumptions());
    return DbConnection::Exec(
        db,
        QStringLiteral("UPDATE TRunJournal SET PSetup = ?, PLastWrite = ? WHERE PIndex = ? "
                       "AND PState = ?"),
        {Json(merged), Now(), journal, int(State::Running)}, error);
}

bool RunJournalStore::NoteResumed(QSqlDatabase& db, qint64 journal, const QDateTime& interrupted,
                                  const QDateTime& continued, QString* error) {
    const std::optional<Header> h = Find(db, journal);
    // An unknown journal has nothing to note, and that counts as success.
    if (!h)
        return true;
    QJsonObject setup = h->Setup;
    QJsonArray resumed = h->Resumptions();
    // Appends to the list read from the file, so a second interruption makes two entries. Times go
    // in as UTC in whole seconds, without the milliseconds the header columns have.
    resumed.append(
        QJsonObject{{QStringLiteral("interrupted"), interrupted.toUTC().toString(Qt::ISODate)},
                    {QStringLiteral("continued"), continued.toUTC().toString(Qt::ISODate)}});
    setup.insert(QStringLiteral("resumed"), resumed);
    return UpdateSetup(db, journal, setup, error);
}

// Finds the journal by state and not by key, which works because Begin leaves at most one Running.
// `state` should be an ended one; passing Running would leave the journal open with an end time.
bool RunJournalStore::Close(QSqlDatabase& db, State state, QString* error) {
    if (!HasJournal(db))
        return true;
    return DbConnection::Exec(
        db, QStringLiteral("UPDATE TRunJournal SET PState = ?, PEnded = ? WHERE PState = ?"),
        {int(state), Now(), int(State::Running)}, error);
}

std::optional<RunJournalStore::Header> RunJournalStore::Unfinished(QSqlDatabase& db) {
    return ReadHeader(db, QStringLiteral("PState = ?"), {int(State::Running)});
}

std::optional<RunJournalStore::Header> RunJournalStore::Find(QSqlDatabase& db, qint64 journal) {
    return ReadHeader(db, QStringLiteral("PIndex = ?"), {journal});
}

// The map sorts by point number, whatever order the rows come in. A failed query looks the same as
// a journal with no points yet: both give an empty map.
QMap<int, RunJournalStore::PointState> RunJournalStore::Points(QSqlDatabase& db, qint64 journal) {
    QMap<int, PointState> out;
    QSqlQuery q(db);
    if (!HasJournal(db) ||
        !DbConnection::Exec(
            db,
            QStringLiteral("SELECT PNumPoint1, PRecord, PDone FROM TRunJournalPoint WHERE "
                           "PJournal = ?"),
            {journal}, nullptr, &q))
        return out;
    while (q.next())
        out.insert(q.value(0).toInt(), {Object(q.value(1).toString()), q.value(2).toBool()});
    return out;
}

QList<double> RunJournalStore::Values(QSqlDatabase& db, qint64 journal, int point, int place) {
    QList<double> out;
    QSqlQuery q(db);
    if (!HasJournal(db) ||
        !DbConnection::Exec(
            db,
            QStringLiteral("SELECT PValue FROM TRunJournalValue WHERE PJournal = ? AND "
                           "PNumPoint1 = ? AND PPlace = ? ORDER BY PIndex"),
            {journal, point, place}, nullptr, &q))
        return out;
    while (q.next())
        out << q.value(0).toDouble();
    return out;
}

} // namespace provixm::data
