/*
 * Queries the laboratory server for lists of tests, meters and error points, and collects the rows
 * a protocol is printed again from. Open prepares a named read-only connection, and an object
 * built on that connection then runs the queries. Find supplies the server's key of a test, Places
 * turns it into meters, and Results turns a meter's key into points. Reprint goes through Read,
 * which gathers the server's rows and one row of the local file, then hands them to ArchiveReprint
 * and adds the decision rule and uncertainty budgets. Queries are forward-only, so one result must
 * be finished before the next starts on the shared connection.
 */
#include "core/labarchive/labarchivesearch.h"

#include "core/catalog/archivereprint.h"
#include "core/catalog/tipstore.h"
#include "core/data/referencestandards.h"
#include "core/data/uncertaintystore.h"
#include "core/results/verdict.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <map>

namespace provixm::labarchive {

namespace {

// Prefers the server's own message and falls back to the general Qt text when that is blank. It
// returns false in every case, so a caller can report and leave in one statement; a null `error`
// just drops the message.
bool fail(const QSqlError& e, QString* error) {
    if (error)
        *error =
            e.databaseText().trimmed().isEmpty() ? e.text().trimmed() : e.databaseText().trimmed();
    return false;
}

// A LIKE pattern that finds `text` anywhere, its own % and _ taken literally.
QString containing(const QString& text) {
    QString escaped = text;
    // The backslash must be doubled first: done last, it would also double the ones put before %
    // and _. The text 10% becomes %10\%%, where only the outer percent signs are wildcards.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// The type's columns quoted for the server, in the order TipStore::FromRow reads them.
QString tipColumns() {
    QStringList quoted;
    // PostgreSQL folds unquoted names to lower case, so mixed-case columns are found only in
    // quotes. The trim keeps a space after a comma from ending up inside the quoted name.
    for (const QString& c : QString(catalog::TipStore::Columns()).split(QLatin1Char(',')))
        quoted << QLatin1Char('"') + c.trimmed() + QLatin1Char('"');
    return quoted.join(QStringLiteral(", "));
}

// The server's values as the file gives them (booleans as 0 and 1, nulls without a type), so
// that a reprint shows the same texts.
QSqlRecord asInFile(QSqlRecord r) {
    // The record came in by value, so the caller's row is untouched. Nulls are tested first,
    // because a null boolean also has the Bool type and would otherwise turn into 0.
    for (int i = 0; i < r.count(); ++i) {
        const QVariant v = r.value(i);
        if (v.isNull())
            r.setValue(i, QVariant());
        else if (v.typeId() == QMetaType::Bool)
            r.setValue(i, v.toBool() ? 1 : 0);
    }
    return r;
}

// SQL for the type's shown name, with the table alias t required in the query. concat_ws skips
// nulls and trim removes a leftover space, so A1 with a null or blank second part gives A1; with
// both blank the result is NULL. Find and TipNames share this text, so a name picked from the list
// compares equal in the filter.
const char* const kTipName = "nullif(trim(concat_ws(' ', t.\"PTip\", t.\"PIdentificator\")), '')";

} // namespace

// On success the connection stays registered under `name` for the caller to use and close. The
// read-only mode is a session setting of the server, so it covers the later transactions of this
// connection and is lost with it.
bool LabArchiveSearch::Open(const ServerAddress& server, const QString& name, QString* error) {
    if (!server.Open(name, error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    {
        // The query lives in its own block because it must be gone before the connection is
        // removed; Qt warns and leaves queries unusable if any still refer to it.
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")))
            return true;
        fail(q.lastError(), error);
    }
    db.close();
    // Dropping this handle comes before removeDatabase for the same reason: a live QSqlDatabase
    // copy counts as the connection still being in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    return false;
}

// Builds the WHERE list and the bound values side by side. Placeholders are positional, so each
// condition with a ? must add its value at the same point; a new condition has to keep that
// pairing. The SELECT list has no placeholders, so the first value belongs to the first condition.
std::optional<QVector<LabArchiveEntry>> LabArchiveSearch::Find(const LabArchiveFilter& filter,
                                                               QString* error) const {
    const catalog::ArchiveFilter& f = filter.Archive;
    QStringList where;
    QVariantList binds;
    if (f.From) {
        where << QStringLiteral("m.\"PDate\" >= ?");
        binds << f.From->startOfDay();
    }
    if (f.To) {
        where << QStringLiteral("m.\"PDate\" < ?");
        // The upper bound is the start of the following day, exclusive, so the last day counts in
        // full. With To on 5 March, a test at 23:59:59 that day is found and one at 00:00 on 6
        // March is not.
        binds << f.To->addDays(1).startOfDay();
    }
    if (!filter.Stand.isEmpty()) {
        where << QStringLiteral("m.\"PStand\" = ?");
        binds << filter.Stand;
    }
    // A test without a type copy has a NULL name here, and NULL = ? is not true, so naming a type
    // leaves such tests out. The program name below behaves the same way.
    if (!filter.TipName.isEmpty()) {
        where << QStringLiteral("%1 = ?").arg(QLatin1String(kTipName));
        binds << filter.TipName;
    }
    if (!filter.TestName.isEmpty()) {
        where << QStringLiteral("p.\"PNameTable\" = ?");
        binds << filter.TestName;
    }
    if (!f.Number.isEmpty() || f.Total) {
        // Number and verdict go into one EXISTS, so a single meter must meet both. A test where
        // one meter has the number and another has the verdict is not found. EXISTS also keeps a
        // test with several matching meters to one row, which a join would repeat.
        QStringList place{QStringLiteral("c.\"PSecIndex\" = m.\"PIndex\"")};
        if (!f.Number.isEmpty()) {
            place << QStringLiteral("lower(c.\"PNumber\") LIKE lower(?) ESCAPE '\\'");
            binds << containing(f.Number);
        }
        if (f.Total) {
            // A null verdict counts as 0, here and in the list of verdicts selected below, so the
            // filter and the shown total agree on it.
            place << QStringLiteral("coalesce(c.\"PTotal\", 0) = ?");
            binds << int(*f.Total);
        }
        where << QStringLiteral("EXISTS (SELECT 1 FROM \"TPositionCH\" c WHERE %1)")
                     .arg(place.join(QStringLiteral(" AND ")));
    }
    // The left joins keep tests whose type or program copy is absent. The two subqueries gather
    // all meters of the test, not just those that matched the filter: the numbers in position
    // order, and the verdict codes as text such as 1,1,2 for testTotal to combine.
    QString sql =
        QStringLiteral(
            "SELECT m.\"PIndex\", m.\"PDate\", m.\"PStand\", m.\"PLocalIndex\", "
            "t.\"PLocalIndex\", %1, p.\"PLocalIndex\", p.\"PNameTable\", "
            "(SELECT string_agg(c.\"PNumber\", ', ' ORDER BY c.\"PPositionCh\", c.\"PIndex\") "
            "FROM \"TPositionCH\" c WHERE c.\"PSecIndex\" = m.\"PIndex\"), "
            "(SELECT string_agg(coalesce(c.\"PTotal\", 0)::text, ',') "
            "FROM \"TPositionCH\" c WHERE c.\"PSecIndex\" = m.\"PIndex\") "
            "FROM \"TMeasure\" m LEFT JOIN \"TTip\" t ON t.\"PIndex\" = m.\"PPointerTip\" "
            "LEFT JOIN \"TTest\" p ON p.\"PIndex\" = m.\"PPointerTest\"")
            .arg(QLatin1String(kTipName));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // The key breaks ties between tests of the same time, so the order, and with it the cut made
    // by LIMIT, is the same on each run.
    sql += QStringLiteral(" ORDER BY m.\"PDate\" DESC, m.\"PIndex\" DESC");
    // A limit of zero or less means no limit. It is an integer put straight into the text, so it
    // needs no place among the bound values.
    if (f.Limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(f.Limit);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        fail(q.lastError(), error);
        return std::nullopt;
    }
    QVector<LabArchiveEntry> list;
    while (q.next()) {
        LabArchiveEntry e;
        e.Entry.PIndex = q.value(0).toLongLong();
        e.Entry.PDate = q.value(1).toDateTime();
        e.Stand = q.value(2).toString();
        e.LocalIndex = q.value(3).toLongLong();
        // This is the key in the stand's file, not the server's, and the program's key below is
        // too. Keys of different stands can coincide, so they mean something only together with
        // Stand. A missing copy reads as 0.
        e.Entry.PPointerTip = q.value(4).toInt();
        e.Entry.TipName = q.value(5).toString();
        e.Entry.PPointerTest = q.value(6).toInt();
        e.Entry.TestName = q.value(7).toString();
        e.Entry.Numbers = q.value(8).toString();
        e.Entry.Total = catalog::ArchiveSearch::testTotal(q.value(9).toString());
        list.append(e);
    }
    return list;
}

// `measure` is the server's key, as Find returns it in PIndex. An unknown key gives an empty list
// rather than an error; only a failed query gives none.
std::optional<QVector<catalog::ArchivePlace>> LabArchiveSearch::Places(qint64 measure,
                                                                       QString* error) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT \"PIndex\", \"PPositionCh\", \"PNumber\", \"PSensitivity\", "
                             "\"PSamochod\", \"PSchDev\", \"PSchDevS\", \"PTotal\" FROM "
                             "\"TPositionCH\" WHERE \"PSecIndex\" = ? ORDER BY \"PPositionCh\", "
                             "\"PIndex\""));
    q.addBindValue(measure);
    if (!q.exec()) {
        fail(q.lastError(), error);
        return std::nullopt;
    }
    QVector<catalog::ArchivePlace> places;
    while (q.next()) {
        catalog::ArchivePlace p;
        p.PIndex = q.value(0).toLongLong();
        p.PPositionCh = q.value(1).toInt();
        p.PNumber = q.value(2).toString();
        p.PSensitivity = q.value(3).toInt();
        p.PSamochod = q.value(4).toInt();
        p.PSchDev = q.value(5).toInt();
        p.PSchDevS = q.value(6).toString();
        // A null verdict reads as 0 before storedCode sees it, in line with the coalesce in Find.
        p.PTotal = results::Verdict::storedCode(q.value(7).toInt());
        places.append(p);
    }
    return places;
}

// `place` is the PIndex of a meter from Places. Points come in key order, and the values are read
// by position, so the column list and the indexes below must change together.
std::optional<QVector<catalog::ArchiveResult>> LabArchiveSearch::Results(qint64 place,
                                                                         QString* error) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT \"PPointNumber\", \"PPersentU\", \"PPersentI\", \"PKM\", \"PMeasure\", "
        "\"PSKOMeasure\", \"PMeasureMax\", \"PMeasureMin\", \"PCountMeasure\", \"PTimeS\", "
        "\"PAngle\", \"PPhaseUA\", \"PPhaseUB\", \"PPhaseUC\", \"PPhaseIA\", \"PPhaseIB\", "
        "\"PPhaseIC\" FROM \"TResult\" WHERE \"PSecIndex\" = ? ORDER BY \"PIndex\""));
    q.addBindValue(place);
    if (!q.exec()) {
        fail(q.lastError(), error);
        return std::nullopt;
    }
    auto optionalDouble = [](const QVariant& v) {
        return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
    };
    QVector<catalog::ArchiveResult> results;
    while (q.next()) {
        catalog::ArchiveResult r;
        r.PPointNumber = q.value(0).toInt();
        r.PPersentU = q.value(1).toInt();
        r.PPersentI = q.value(2).toDouble();
        r.PKM = q.value(3).toString();
        r.PMeasure = optionalDouble(q.value(4));
        r.PSKOMeasure = optionalDouble(q.value(5));
        r.PMeasureMax = q.value(6).toDouble();
        r.PMeasureMin = q.value(7).toDouble();
        r.PCountMeasure = q.value(8).toInt();
        r.PTimeS = q.value(9).toString();
        // The angle is set only when stored, so a real angle of 0 stays distinct from none.
        if (!q.value(10).isNull())
            r.PAngle = q.value(10).toInt();
        r.PPhaseUA = q.value(11).toBool();
        r.PPhaseUB = q.value(12).toBool();
        r.PPhaseUC = q.value(13).toBool();
        r.PPhaseIA = q.value(14).toBool();
        r.PPhaseIB = q.value(15).toBool();
        r.PPhaseIC = q.value(16).toBool();
        results.append(r);
    }
    return results;
}

// Takes the first column of each row as text. The statement is run as it stands, without bound
// values, so its callers pass fixed SQL only.
std::optional<QStringList> LabArchiveSearch::Texts(const QString& sql, QString* error) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        fail(q.lastError(), error);
        return std::nullopt;
    }
    QStringList texts;
    while (q.next())
        texts << q.value(0).toString();
    return texts;
}

std::optional<QStringList> LabArchiveSearch::Stands(QString* error) const {
    return Texts(QStringLiteral("SELECT DISTINCT \"PStand\" FROM \"TMeasure\" ORDER BY 1"), error);
}

// The expression stands in the query twice and one arg call fills both places. Tests are not
// consulted, so the list comes from the forwarded type copies themselves.
std::optional<QStringList> LabArchiveSearch::TipNames(QString* error) const {
    return Texts(QStringLiteral("SELECT DISTINCT %1 FROM \"TTip\" t WHERE %1 IS NOT NULL "
                                "ORDER BY 1")
                     .arg(QLatin1String(kTipName)),
                 error);
}

std::optional<QStringList> LabArchiveSearch::TestNames(QString* error) const {
    return Texts(QStringLiteral("SELECT DISTINCT \"PNameTable\" FROM \"TTest\" WHERE "
                                "\"PNameTable\" IS NOT NULL ORDER BY 1"),
                 error);
}

// Two kinds of keys meet here: rows are looked up by the server's keys, while PPointerTip and
// TestKey receive those of the stand's file. On failure `rows` may be partly filled, so it is
// usable only after true.
bool LabArchiveSearch::Read(qint64 measure, QSqlDatabase local, catalog::ArchivedRows& rows,
                            QString* error) const {
    rows = catalog::ArchivedRows();
    QSqlQuery m(db_);
    m.setForwardOnly(true);
    m.prepare(QStringLiteral("SELECT m.\"PDate\", t.\"PIndex\", t.\"PLocalIndex\", "
                             "p.\"PLocalIndex\" FROM \"TMeasure\" m LEFT JOIN \"TTip\" t ON "
                             "t.\"PIndex\" = m.\"PPointerTip\" LEFT JOIN \"TTest\" p ON "
                             "p.\"PIndex\" = m.\"PPointerTest\" WHERE m.\"PIndex\" = ?"));
    m.addBindValue(measure);
    if (!m.exec())
        return fail(m.lastError(), error);
    // A query that succeeds without a row means the test is not there; the server has no message
    // for that, so one is given here.
    if (!m.next()) {
        if (error)
            *error = QStringLiteral("Испытание не найдено в архиве");
        return false;
    }
    rows.PDate = m.value(0).toDateTime();
    const QVariant tipKey = m.value(1);
    rows.PPointerTip = m.value(2);
    if (!m.value(3).isNull())
        rows.TestKey = m.value(3).toLongLong();
    // Ends the forward-only result before another query runs on this connection, since the
    // PostgreSQL driver can lose what remains unread of it.
    m.finish();

    // Without a type copy the joined key is null and Tip is left as it was reset. The type is read
    // in a second query because FromRow needs a row of its own, with the stand's key first and the
    // type's columns after it.
    if (!tipKey.isNull()) {
        QSqlQuery t(db_);
        t.setForwardOnly(true);
        t.prepare(QStringLiteral("SELECT \"PLocalIndex\", %1 FROM \"TTip\" WHERE \"PIndex\" = ?")
                      .arg(tipColumns()));
        t.addBindValue(tipKey);
        if (!t.exec())
            return fail(t.lastError(), error);
        if (t.next())
            rows.Tip = catalog::TipStore::FromRow(t);
    }

    QSqlQuery places(db_);
    places.setForwardOnly(true);
    places.prepare(QStringLiteral("SELECT * FROM \"TPositionCH\" WHERE \"PSecIndex\" = ? "
                                  "ORDER BY \"PPositionCh\", \"PIndex\""));
    places.addBindValue(measure);
    if (!places.exec())
        return fail(places.lastError(), error);
    // All meters are copied out before the first point is queried, as both queries use the same
    // connection.
    while (places.next())
        rows.Places.append(asInFile(places.record()));
    places.finish();
    QSqlQuery points(db_);
    points.setForwardOnly(true);
    points.prepare(
        QStringLiteral("SELECT * FROM \"TResult\" WHERE \"PSecIndex\" = ? ORDER BY \"PIndex\""));
    // Results gets one list per meter, in the order of Places, and an empty one for a meter
    // without points. Two meters with 3 and 0 points give lists of 3 and 0, so the same index
    // finds a meter and its points. The statement is prepared once and run again with each meter's
    // server key.
    for (const QSqlRecord& p : std::as_const(rows.Places)) {
        points.bindValue(0, p.value(QStringLiteral("PIndex")));
        if (!points.exec())
            return fail(points.lastError(), error);
        QVector<QSqlRecord>& results = rows.Results.emplace_back();
        while (points.next())
            results.append(asInFile(points.record()));
    }
    // The interruptions and the reference standards kept with the test.
    const bool added =
        Added(
            "SELECT \"PInterrupted\", \"PContinued\" FROM \"TTestResumption\" WHERE "
            "\"PMeasure\" = ? ORDER BY \"PIndex\"",
            measure,
            [&](const QSqlQuery& q) {
                rows.Resumptions.append(
                    {q.value(0).toDateTime().toUTC(), q.value(1).toDateTime().toUTC()});
            },
            error) &&
        Added(
            "SELECT \"PName\", \"PKind\", \"PType\", \"PSerial\", \"PClass\", "
            "\"PCertificate\", NULL, \"PValidUntil\", NULL, 0, \"PExpiredAcceptedBy\", "
            "\"PExpiredAcceptedAt\" FROM \"TMeasureReference\" WHERE \"PMeasure\" = ? ORDER "
            "BY \"PIndex\"",
            measure,
            [&](const QSqlQuery& q) {
                // The NULLs and the 0 in the SELECT hold positions, so the validity date is column
                // 7 and the acceptance columns are 10 and 11. Removing one of them would shift
                // what is read here and what FromRow gets.
                data::ReferenceStandard s = data::ReferenceStandards::FromRow(q);
                s.ValidUntil = q.value(7).toDate();
                s.ExpiredAcceptedBy = q.value(10).toString();
                if (!q.value(11).isNull())
                    s.ExpiredAcceptedAt = q.value(11).toDateTime().toUTC();
                rows.References.append(s);
            },
            error);
    // The local file is read last and only if both server tables were read without failure, so
    // `error` keeps the first reason.
    return added && catalog::ArchiveReprint::ReadProtocol(local, rows.Protocol, error);
}

// The table name is taken from the statement itself, so the text after its first FROM must be a
// quoted table: FROM "TTestResumption" WHERE gives TTestResumption. It must also have exactly one
// placeholder, for the test's key. `row` runs while the result is open and must not query this
// connection.
bool LabArchiveSearch::Added(const char* sql, qint64 measure,
                             const std::function<void(const QSqlQuery&)>& row,
                             QString* error) const {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    // A server set up before these tables existed has none of them: nothing kept there.
    const QString table = QString::fromLatin1(sql)
                              .section(QStringLiteral("FROM \""), 1)
                              .section(QLatin1Char('"'), 0, 0);
    // to_regclass gives NULL for an unknown table where a plain SELECT would fail. The inner
    // quotes keep the name's capital letters.
    if (!q.exec(QStringLiteral("SELECT to_regclass('\"%1\"') IS NOT NULL").arg(table)))
        return fail(q.lastError(), error);
    if (!q.next() || !q.value(0).toBool())
        return true;
    q.prepare(QString::fromLatin1(sql));
    q.addBindValue(measure);
    if (!q.exec())
        return fail(q.lastError(), error);
    while (q.next())
        row(q);
    return true;
}

// `data` is emptied first, so a test that can't be read leaves no datasets of an earlier one. If
// the budgets fail later, the datasets of FromRows are already in it, so the return value decides
// whether it may be used.
bool LabArchiveSearch::Reprint(qint64 measure, QSqlDatabase local, reports::ReportData& data,
                               QString* error) const {
    data.clear();
    catalog::ArchivedRows rows;
    if (!Read(measure, local, rows, error))
        return false;
    catalog::ArchiveReprint::FromRows(rows, data);
    // The rule the test was judged by and the budgets of its results, by the server's keys.
    std::optional<QString> rule;
    std::map<qint64, QVariantList> budgets;
    const QStringList& columns = data::UncertaintyStore::ResultColumns();
    QStringList quoted;
    for (const QString& c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    // Kept in a variable because Added receives a bare pointer to its text, which must live
    // through the call.
    const QByteArray budgetSql = QStringLiteral("SELECT \"PResult\", %1 FROM "
                                                "\"TResultUncertainty\" WHERE \"PMeasure\" = ? "
                                                "AND \"PResult\" IS NOT NULL")
                                     .arg(quoted.join(QStringLiteral(", ")))
                                     .toLatin1();
    if (!Added(
            "SELECT \"PDecisionRule\" FROM \"TMeasureDecision\" WHERE \"PMeasure\" = ?", measure,
            [&](const QSqlQuery& q) { rule = q.value(0).toString(); }, error) ||
        !Added(
            budgetSql.constData(), measure,
            [&](const QSqlQuery& q) {
                // Values follow the order of ResultColumns, shifted by one because column 0 holds
                // the result's key.
                QVariantList& b = budgets[q.value(0).toLongLong()];
                for (int i = 0; i < columns.size(); ++i)
                    b << q.value(i + 1).toDouble();
            },
            error))
        return false;
    // The records in `rows` carry the server's PIndex, the same key PResult refers to, so the
    // lookup needs no translation. A result without a budget gets an empty list, and a test
    // without a stored rule passes none.
    catalog::ArchiveReprint::AddUncertainty(
        rule, rows,
        [&budgets](const QSqlRecord& result) {
            const auto it = budgets.find(result.value(QStringLiteral("PIndex")).toLongLong());
            return it == budgets.end() ? QVariantList() : it->second;
        },
        data);
    return true;
}

} // namespace provixm::labarchive
