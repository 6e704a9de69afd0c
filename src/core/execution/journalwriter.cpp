/*
 * Stores a run's setup, points and single values through RunJournalStore, all under the journal
 * key held in `journal_`. begin() or adopt() has to set that key first: while it is 0, the write
 * methods return before touching the database and emit nothing. The database is opened by the
 * first call that needs it, and store errors are passed on through failed().
 */
#include "core/execution/journalwriter.h"

#include "core/data/dbconnection.h"
#include "core/data/runjournalstore.h"

#include <QSqlQuery>
#include <QThread>

namespace provixm::execution {

using data::RunJournalStore;

JournalWriter::JournalWriter(const QString& databaseFile)
    : file_(databaseFile),
      connection_(QStringLiteral("journal-%1").arg(quintptr(this), 0, 16)) {}

JournalWriter::~JournalWriter() {
    closeConnection();
}

// A Qt SQL connection belongs to the thread that creates it, so it is made by the first call that
// needs it and not by the constructor.
bool JournalWriter::open() {
    if (open_)
        return true;
    QString error;
    if (!data::DbConnection::Open(file_, connection_, &error)) {
        emit failed(error);
        return false;
    }
    // SQLite keeps this setting per connection, so it has to be made again after each reopening.
    QSqlDatabase db = QSqlDatabase::database(connection_);
    // A journal write is on the disk when its commit returns.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=FULL"));
    open_ = RunJournalStore::Ensure(db, &error);
    if (!open_)
        emit failed(error);
    return open_;
}

void JournalWriter::closeConnection() {
    if (!open_)
        return;
    // `journal_` is kept: a write after closing reopens the file and goes on in the same journal.
    open_ = false;
    data::DbConnection::Close(connection_);
}

void JournalWriter::begin(const QJsonObject& setup) {
    if (!open())
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_);
    QString error;
    const std::optional<qint64> key = RunJournalStore::Begin(db, setup, &error);
    // A failed Begin leaves 0, so later writes are skipped instead of landing in the previous
    // journal.
    journal_ = key.value_or(0);
    if (!key)
        emit failed(error);
}

void JournalWriter::adopt(qint64 journal) {
    journal_ = journal;
}

void JournalWriter::writePoint(int point, const QJsonObject& record, bool done) {
    if (journal_ == 0 || !open())
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_);
    QString error;
    if (!RunJournalStore::WritePoint(db, journal_, point, record, done, &error))
        emit failed(error);
}

void JournalWriter::addValue(int point, int place, double value) {
    if (journal_ == 0 || !open())
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_);
    QString error;
    if (!RunJournalStore::AddValue(db, journal_, point, place, value, &error))
        emit failed(error);
}

void JournalWriter::updateSetup(const QJsonObject& setup) {
    if (journal_ == 0 || !open())
        return;
    QSqlDatabase db = QSqlDatabase::database(connection_);
    QString error;
    if (!RunJournalStore::UpdateSetup(db, journal_, setup, &error))
        emit failed(error);
}

} // namespace provixm::execution
