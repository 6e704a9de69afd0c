#include "labarchive/labforwarder.h"

#include "data/dbconnection.h"
#include "data/schema.h"
#include "labarchive/laboutbox.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace provixm::labarchive {

namespace {

// Rows of one TResult insert statement: few round trips, well below the server's parameter limit.
constexpr int kRowsPerInsert = 200;

// A statement failed; `query` holds the server's error.
class ServerFailure {
public:
    explicit ServerFailure(const QSqlError& e)
        : state_(e.nativeErrorCode()),
          text_((e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed()) {}
    ServerFailure(QString state, QString text) : state_(std::move(state)), text_(std::move(text)) {}
    const QString& state() const { return state_; }
    const QString& text() const { return text_; }
    // Data exceptions (22) and integrity violations (23) come from the test itself: sending it
    // again would fail again. Anything else (connection, shutdown, missing table) may pass later.
    bool refusesTheTest() const {
        return state_.startsWith(QLatin1String("22")) || state_.startsWith(QLatin1String("23"));
    }
    bool duplicate() const { return state_ == QLatin1String("23505"); }

private:
    QString state_;
    QString text_;
};

// A local read failed: the test cannot be sent as the file holds it.
class LocalFailure {
public:
    explicit LocalFailure(QString text) : text_(std::move(text)) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

struct LocalRow {
    QVariantList values; // by the columns of the table's definition
};

QString Quoted(const char* name) {
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// The server value of a file value: booleans as booleans, the rest as the file holds it.
QVariant ServerValue(const data::ColumnDef& c, const QVariant& v) {
    if (v.isNull())
        return v;
    if (c.type == data::ColumnType::Boolean)
        return QVariant(v.toInt() != 0);
    return v;
}

std::vector<LocalRow> ReadLocal(QSqlDatabase& db, const data::TableDef& def, const char* where,
                                qint64 key) {
    QStringList columns;
    for (const auto& c : def.columns)
        columns << Quoted(c.name);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"%3\" = ? ORDER BY \"PIndex\"")
            .arg(columns.join(QLatin1Char(',')), QLatin1String(def.name), QLatin1String(where)));
    q.addBindValue(key);
    if (!q.exec())
        throw LocalFailure(data::DbConnection::EngineMessage(q.lastError()));
    std::vector<LocalRow> rows;
    while (q.next()) {
        LocalRow r;
        for (int i = 0; i < int(def.columns.size()); ++i)
            r.values << ServerValue(def.columns[i], q.value(i));
        rows.push_back(std::move(r));
    }
    return rows;
}

int IndexOf(const data::TableDef& def, const char* name);

// The rows that follow key `after` in key order, as long as their link column `link` satisfies
// `belongs`: the run of one test's rows, read without searching the whole table.
std::vector<LocalRow> ReadRun(QSqlDatabase& db, const data::TableDef& def, const char* link,
                              qint64 after, const std::function<bool(qint64)>& belongs) {
    QStringList columns;
    for (const auto& c : def.columns)
        columns << Quoted(c.name);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"PIndex\" > ? ORDER BY \"PIndex\"")
                  .arg(columns.join(QLatin1Char(',')), QLatin1String(def.name)));
    q.addBindValue(after);
    if (!q.exec())
        throw LocalFailure(data::DbConnection::EngineMessage(q.lastError()));
    const int linkAt = IndexOf(def, link);
    std::vector<LocalRow> rows;
    while (q.next()) {
        if (!belongs(q.value(linkAt).toLongLong()))
            break;
        LocalRow r;
        for (int i = 0; i < int(def.columns.size()); ++i)
            r.values << ServerValue(def.columns[i], q.value(i));
        rows.push_back(std::move(r));
    }
    q.finish();
    return rows;
}

int IndexOf(const data::TableDef& def, const char* name) {
    for (int i = 0; i < int(def.columns.size()); ++i)
        if (QLatin1String(def.columns[i].name) == QLatin1String(name))
            return i;
    return -1;
}

// Insert column list of a server table: stand, local key, then the file's columns but its key.
QStringList ServerColumns(const data::TableDef& def) {
    QStringList cols{QStringLiteral("\"PStand\""), QStringLiteral("\"PLocalIndex\"")};
    for (const auto& c : def.columns)
        if (c.type != data::ColumnType::AutoInc)
            cols << Quoted(c.name);
    return cols;
}

QString InsertSql(const data::TableDef& def, int rows, bool returning) {
    const QStringList cols = ServerColumns(def);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    const QString tuple = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList tuples;
    for (int r = 0; r < rows; ++r)
        tuples << tuple;
    QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES %3")
                      .arg(QLatin1String(def.name), cols.join(QLatin1Char(',')),
                           tuples.join(QLatin1Char(',')));
    if (returning)
        sql += QStringLiteral(" RETURNING \"PIndex\"");
    return sql;
}

// The values of one row for ServerColumns, with the links replaced by the server's keys.
QVariantList RowValues(const data::TableDef& def, const QString& stand, const LocalRow& row,
                       const std::map<int, QVariant>& replaced) {
    QVariantList out{stand, row.values.value(IndexOf(def, "PIndex"))};
    for (int i = 0; i < int(def.columns.size()); ++i) {
        if (def.columns[i].type == data::ColumnType::AutoInc)
            continue;
        const auto it = replaced.find(i);
        out << (it != replaced.end() ? it->second : row.values[i]);
    }
    return out;
}

} // namespace

LabForwarder::LabForwarder(QSqlDatabase local, QSqlDatabase server)
    : local_(std::move(local)), server_(std::move(server)) {}

LabForwarder::~LabForwarder() = default;

QSqlQuery& LabForwarder::Statement(const QString& sql) {
    auto& q = statements_[sql];
    if (!q) {
        q = std::make_unique<QSqlQuery>(server_);
        if (!q->prepare(sql)) {
            const QSqlError e = q->lastError();
            statements_.erase(sql);
            throw ServerFailure(e);
        }
    }
    return *q;
}

ForwardResult LabForwarder::Forward() {
    ForwardResult result;
    const QString stand = LabOutbox::StandIdentity(local_);
    const QList<OutboxEntry> queue = LabOutbox::Queued(local_);
    int done = 0;
    for (const OutboxEntry& e : queue) {
        QString reason;
        const Outcome o = ForwardOne(stand, e, &reason);
        QString localError;
        if (o == Outcome::Unreachable) {
            LabOutbox::NoteAttempt(local_, e.id, reason, &localError);
            result.error = reason;
            break;
        }
        ++done;
        if (o == Outcome::Sent) {
            if (!LabOutbox::MarkSent(local_, e.id, &localError)) {
                // On the server but not marked here: the next round finds it there and marks it.
                result.error = localError;
                break;
            }
            ++result.sent;
            if (onSent_)
                onSent_(e.measure);
        } else {
            LabOutbox::MarkFailed(local_, e.id, reason, &localError);
            ++result.failed;
        }
    }
    result.queued = int(queue.size()) - done;
    return result;
}

LabForwarder::Outcome LabForwarder::ForwardOne(const QString& stand, const OutboxEntry& entry,
                                               QString* reason) {
    if (!server_.transaction()) {
        serverLost_ = true;
        *reason =
            (server_.lastError().databaseText().isEmpty() ? server_.lastError().text()
                                                          : server_.lastError().databaseText())
                .trimmed();
        return Outcome::Unreachable;
    }
    try {
        WriteTest(stand, entry);
        if (!server_.commit())
            throw ServerFailure(server_.lastError());
        return Outcome::Sent;
    } catch (const ServerFailure& f) {
        server_.rollback();
        *reason = f.text();
        if (f.duplicate()) {
            // Another forwarder of this stand sent it meanwhile: it is there once.
            return Outcome::Sent;
        }
        if (f.refusesTheTest())
            return Outcome::Refused;
        serverLost_ = true;
        return Outcome::Unreachable;
    } catch (const LocalFailure& f) {
        server_.rollback();
        *reason = f.text();
        return Outcome::Refused;
    }
}

// Writes one test inside the open server transaction, unless it is there already.
void LabForwarder::WriteTest(const QString& stand, const OutboxEntry& entry) {
    const qint64 measure = entry.measure;
    QSqlQuery& exists = Statement(
        QStringLiteral("SELECT 1 FROM \"TMeasure\" WHERE \"PStand\" = ? AND \"PLocalIndex\" = ?"));
    exists.bindValue(0, stand);
    exists.bindValue(1, measure);
    if (!exists.exec())
        throw ServerFailure(exists.lastError());
    const bool there = exists.next();
    exists.finish();
    if (there)
        return;

    const data::TableDef& tip = *data::Schema::Table(QStringLiteral("TTip"));
    const data::TableDef& test = *data::Schema::Table(QStringLiteral("TTest"));
    const data::TableDef& meas = *data::Schema::Table(QStringLiteral("TMeasure"));
    const data::TableDef& pos = *data::Schema::Table(QStringLiteral("TPositionCH"));
    const data::TableDef& res = *data::Schema::Table(QStringLiteral("TResult"));

    const auto measures = ReadLocal(local_, meas, "PIndex", measure);
    if (measures.empty())
        throw LocalFailure(QStringLiteral("archived test %1 is not in the file").arg(measure));
    const LocalRow& m = measures.front();

    auto insertOne = [&](const data::TableDef& def, const LocalRow& row,
                         const std::map<int, QVariant>& replaced) {
        QSqlQuery& q = Statement(InsertSql(def, 1, true));
        const QVariantList values = RowValues(def, stand, row, replaced);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        if (!q.exec() || !q.next())
            throw ServerFailure(q.lastError());
        const QVariant key = q.value(0);
        q.finish();
        return key;
    };
    // The meter type and the program as they are now, copied with the test.
    auto copyParent = [&](const data::TableDef& def, const char* pointer) -> QVariant {
        const QVariant localKey = m.values[IndexOf(meas, pointer)];
        if (localKey.isNull())
            return QVariant(QMetaType::fromType<qlonglong>());
        const auto rows = ReadLocal(local_, def, "PIndex", localKey.toLongLong());
        if (rows.empty())
            return QVariant(QMetaType::fromType<qlonglong>());
        return insertOne(def, rows.front(), {});
    };
    const QVariant tipKey = copyParent(tip, "PPointerTip");
    const QVariant testKey = copyParent(test, "PPointerTest");
    const QVariant measureKey = insertOne(
        meas, m,
        {{IndexOf(meas, "PPointerTip"), tipKey}, {IndexOf(meas, "PPointerTest"), testKey}});

    const int posSec = IndexOf(pos, "PSecIndex");
    const int resSec = IndexOf(res, "PSecIndex");
    const int posKey = IndexOf(pos, "PIndex");
    const std::vector<LocalRow> positions =
        entry.positionsAfter.isNull()
            ? ReadLocal(local_, pos, "PSecIndex", measure)
            : ReadRun(local_, pos, "PSecIndex", entry.positionsAfter.toLongLong(),
                      [measure](qint64 k) { return k == measure; });
    std::map<qint64, std::vector<LocalRow>> resultsOf;
    if (!entry.resultsAfter.isNull()) {
        for (const LocalRow& p : positions)
            resultsOf[p.values[posKey].toLongLong()];
        for (LocalRow& r : ReadRun(local_, res, "PSecIndex", entry.resultsAfter.toLongLong(),
                                   [&](qint64 k) { return resultsOf.count(k) > 0; }))
            resultsOf[r.values[resSec].toLongLong()].push_back(std::move(r));
    }
    for (const LocalRow& p : positions) {
        const QVariant positionKey = insertOne(pos, p, {{posSec, measureKey}});
        const qint64 localPosition = p.values[posKey].toLongLong();
        const auto results = entry.resultsAfter.isNull()
                                 ? ReadLocal(local_, res, "PSecIndex", localPosition)
                                 : resultsOf[localPosition];
        for (size_t from = 0; from < results.size(); from += kRowsPerInsert) {
            const int n = int(std::min<size_t>(kRowsPerInsert, results.size() - from));
            QSqlQuery& q = Statement(InsertSql(res, n, false));
            int at = 0;
            for (int r = 0; r < n; ++r)
                for (const QVariant& v :
                     RowValues(res, stand, results[from + r], {{resSec, positionKey}}))
                    q.bindValue(at++, v);
            if (!q.exec())
                throw ServerFailure(q.lastError());
            q.finish();
        }
    }
}

} // namespace provixm::labarchive
