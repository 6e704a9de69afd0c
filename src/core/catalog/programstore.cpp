/*
 * Keeps test programs in the database, each as one TTest row plus the TTestPoint rows that carry
 * its key in PSecIndex. Listing reads the program rows alone, while loading one program adds its
 * points. Saving and removing each run in a transaction with the same pattern: snapshot the stored
 * program, change the rows, then record the change against a second snapshot, so a failed audit
 * entry fails the whole operation. Point fields travel by column position, which ties the column
 * list, the row reader and the value list to one order.
 */
#include "core/catalog/programstore.h"

#include "core/catalog/archivecopies.h"
#include "core/catalog/programvalidator.h"
#include "core/data/dbconnection.h"
#include "core/data/programname.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace provixm::catalog {

namespace {

constexpr auto fail = &data::DbConnection::QueryFailed;

// The 20 columns are read and written by position: pointFromRow takes them as values 0 to 19, and
// pointValues lists them in the same order after the program key. A column added here needs a
// matching entry in both, and one more placeholder in the insert of save.
const char* const kPointColumns =
    "PNumPoint, PNumPoint1, PPersentU, PPhaseUA, PPhaseUB, PPhaseUC, PPersentI, PPhaseIA, "
    "PPhaseIB, PPhaseIC, PKM, PLC, PFrequency, PTimeS, PMeasureMax, PMeasureMin, PCountMeasure, "
    "PMode, PEnergy, PTarif";

} // namespace

// The query must already stand on a row, and its select list must begin with the columns of
// pointColumns, because values are fetched by index and not by name. Phase flags are stored as
// integers, and a value other than 0 reads as true.
data::TestPoint ProgramStore::pointFromRow(const QSqlQuery& q) {
    data::TestPoint p;
    p.PNumPoint = q.value(0).toInt();
    p.PNumPoint1 = q.value(1).toInt();
    p.PPersentU = q.value(2).toInt();
    p.PPhaseUA = q.value(3).toInt() != 0;
    p.PPhaseUB = q.value(4).toInt() != 0;
    p.PPhaseUC = q.value(5).toInt() != 0;
    p.PPersentI = q.value(6).toDouble();
    p.PPhaseIA = q.value(7).toInt() != 0;
    p.PPhaseIB = q.value(8).toInt() != 0;
    p.PPhaseIC = q.value(9).toInt() != 0;
    p.PKM = q.value(10).toDouble();
    p.PLC = q.value(11).toInt();
    p.PFrequency = q.value(12).toDouble();
    p.PTimeS = q.value(13).toInt();
    p.PMeasureMax = q.value(14).toDouble();
    p.PMeasureMin = q.value(15).toDouble();
    p.PCountMeasure = q.value(16).toInt();
    p.PMode = data::PointKindFromNumber(q.value(17).toInt());
    p.PEnergy = q.value(18).toDouble();
    p.PTarif = q.value(19).toString();
    return p;
}

QLatin1String ProgramStore::pointColumns() {
    return QLatin1String(kPointColumns);
}

namespace {

// Mirrors pointFromRow for writing: flags become 0 or 1 and the point kind becomes its number. The
// program key goes first because the insert names PSecIndex ahead of the point columns, which
// gives 21 values in all.
QVariantList pointValues(int program, const data::TestPoint& p) {
    return {program,         p.PNumPoint,     p.PNumPoint1,    p.PPersentU,       int(p.PPhaseUA),
            int(p.PPhaseUB), int(p.PPhaseUC), p.PPersentI,     int(p.PPhaseIA),   int(p.PPhaseIB),
            int(p.PPhaseIC), p.PKM,           p.PLC,           p.PFrequency,      p.PTimeS,
            p.PMeasureMax,   p.PMeasureMin,   p.PCountMeasure, ToNumber(p.PMode), p.PEnergy,
            p.PTarif};
}

// The other program already named `name`, if there is one: its name as stored, or an empty
// text; false when the names cannot be read.
bool nameTaken(QSqlDatabase& db, int key, const QString& name, QString* taken, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select PIndex, PNameTable from TTest")))
        return fail(q, error);
    taken->clear();
    // Names are compared here and not in the query, so that ProgramName::Same alone decides what
    // counts as equal. The program's own key is skipped, which lets it be saved again under its
    // present name.
    while (q.next())
        if (q.value(0).toInt() != key && data::ProgramName::Same(q.value(1).toString(), name))
            *taken = q.value(1).toString();
    return true;
}

} // namespace

// An empty vector means there are no programs, while nullopt means the query failed. PIndex
// settles the order of rows whose names sort as equal.
std::optional<QVector<TestProgram>> ProgramStore::list(QString* error) const {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral(
            "select PIndex, PNameTable, PDescription from TTest order by PNameTable, PIndex"))) {
        fail(q, error);
        return std::nullopt;
    }
    QVector<TestProgram> list;
    while (q.next()) {
        TestProgram t;
        t.PIndex = q.value(0).toInt();
        t.PNameTable = q.value(1).toString();
        t.PDescription = q.value(2).toString();
        list.append(t);
    }
    return list;
}

std::optional<TestProgram> ProgramStore::load(int key, QString* error) const {
    QSqlQuery q(db_);
    q.prepare(
        QStringLiteral("select PIndex, PNameTable, PDescription from TTest where PIndex = ?"));
    q.addBindValue(key);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("Программа не найдена");
        return std::nullopt;
    }
    TestProgram t;
    t.PIndex = q.value(0).toInt();
    t.PNameTable = q.value(1).toString();
    t.PDescription = q.value(2).toString();
    QSqlQuery p(db_);
    // PIndex breaks ties between points that share a PNumPoint1, so their order stays the same
    // from one load to the next. A program without point rows still loads, with an empty Points.
    p.prepare(QStringLiteral("select %1 from TTestPoint where PSecIndex = ? order by PNumPoint1, "
                             "PIndex")
                  .arg(QLatin1String(kPointColumns)));
    p.addBindValue(key);
    if (!p.exec()) {
        fail(p, error);
        return std::nullopt;
    }
    while (p.next())
        t.Points.append(pointFromRow(p));
    return t;
}

int ProgramStore::save(const TestProgram& input, QString* error, std::optional<int> instrument) {
    TestProgram t = input;
    t.PNameTable = t.PNameTable.trimmed();
    t.Renumber();
    // The check sees the trimmed name and the new numbering, exactly as they would be stored. It
    // runs ahead of the transaction, so a rejected program causes no database work, and its
    // problems reach the caller one per line.
    if (const QStringList problems = ProgramValidator::Check(t, instrument); !problems.isEmpty()) {
        if (error)
            *error = problems.join(QLatin1Char('\n'));
        return 0;
    }
    int key = t.PIndex;
    const bool ok = data::DbConnection::InTransaction(
        db_,
        [&] {
            QString taken;
            // The name is tested inside the transaction and before the first write, so a clash
            // leaves with nothing changed.
            if (!nameTaken(db_, key, t.PNameTable, &taken, error))
                return false;
            if (!taken.isEmpty()) {
                if (error)
                    *error = QStringLiteral("Программа с названием \"%1\" уже есть. Названия "
                                            "программ не должны повторяться (без учета регистра "
                                            "букв).")
                                 .arg(taken.trimmed());
                return false;
            }
            // The snapshot has to be read before the update and the delete below, since afterwards
            // the old points are gone. A new program has no earlier state and gets an empty
            // object.
            const QJsonObject before = key == 0 ? QJsonObject() : snapshot(key);
            const bool created = key == 0;
            QSqlQuery q(db_);
            if (key == 0) {
                // The columns the system no longer reads are kept at their neutral values.
                q.prepare(QStringLiteral(
                    "insert into TTest (PNameTable, PDescription, PSensitivityCB, PSensitivityU, "
                    "PSensitivityI, PSensitivityT, PSensitivityN, PSamochodCB, PSamochodU, "
                    "PSamochodI, PSamochodT, PSamochodN) values (?,?,0,0,0,0,0,0,0,0,0,0)"));
                q.addBindValue(t.PNameTable);
                q.addBindValue(t.PDescription);
                if (!q.exec())
                    return fail(q, error);
                key = q.lastInsertId().toInt();
            } else {
                q.prepare(QStringLiteral(
                    "update TTest set PNameTable = ?, PDescription = ? where PIndex = ?"));
                q.addBindValue(t.PNameTable);
                q.addBindValue(t.PDescription);
                q.addBindValue(key);
                if (!q.exec())
                    return fail(q, error);
                // Leaves before points are inserted under a key that has no TTest row.
                if (q.numRowsAffected() != 1) {
                    if (error)
                        *error = QStringLiteral("Программа удалена другой программой");
                    return false;
                }
                // Points are not matched with their stored rows: the old set is deleted and the
                // whole new set inserted. Nothing should therefore rely on the PIndex of a point
                // row across a save.
                QSqlQuery d(db_);
                d.prepare(QStringLiteral("delete from TTestPoint where PSecIndex = ?"));
                d.addBindValue(key);
                if (!d.exec())
                    return fail(d, error);
            }
            // Prepared once and run for each point; every pass rebinds all positions, 0 for the
            // program key and 1 to 20 for the point columns.
            QSqlQuery ins(db_);
            if (!ins.prepare(QStringLiteral("insert into TTestPoint (PSecIndex, %1) values "
                                            "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                 .arg(QLatin1String(kPointColumns))))
                return fail(ins, error);
            for (const data::TestPoint& p : t.Points) {
                const QVariantList values = pointValues(key, p);
                for (int i = 0; i < values.size(); ++i)
                    ins.bindValue(i, values[i]);
                if (!ins.exec())
                    return fail(ins, error);
            }
            return record(created ? data::AuditAction::Create : data::AuditAction::Change, key,
                          t.PNameTable, before, error);
        },
        error);
    // On failure key may already hold the id of an inserted row that the transaction did not keep,
    // so it must not be returned.
    return ok ? key : 0;
}

// Names of all stored programs count as taken, including that of a program being edited. The
// result is not reserved; save checks the name again.
QString ProgramStore::freeName(const QString& wanted, QString* error) const {
    const std::optional<QVector<TestProgram>> programs = list(error);
    QStringList taken;
    for (const TestProgram& t : programs.value_or(QVector<TestProgram>()))
        taken << t.PNameTable;
    return data::ProgramName::Free(wanted, taken);
}

// Clearing PIndex turns the loaded program into a new one for save, which leaves the source
// untouched. The usual checks apply, so a name already in use gives 0 and stores nothing.
int ProgramStore::copy(int key, const QString& name, QString* error) {
    std::optional<TestProgram> t = load(key, error);
    if (!t)
        return 0;
    t->PIndex = 0;
    t->PNameTable = name;
    return save(*t, error);
}

// The result is 0 both when no TMeasure row points to the program and when the query fails; only
// the failure goes through the error report.
int ProgramStore::archiveReferences(int key, QString* error) const {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select count(*) from TMeasure where PPointerTest = ?"));
    q.addBindValue(key);
    if (!q.exec() || !q.next()) {
        fail(q, error);
        return 0;
    }
    return q.value(0).toInt();
}

bool ProgramStore::remove(int key, QString* error) {
    return data::DbConnection::InTransaction(
        db_,
        [&] {
            // The copy for the archive comes first because it needs the program while its rows
            // still exist. The snapshot below is read early for the same reason, and it also
            // supplies the name for the audit entry.
            if (!ArchiveCopies(db_).keepProgram(key, error))
                return false;
            const QJsonObject before = snapshot(key);
            QSqlQuery q(db_);
            q.prepare(QStringLiteral("delete from TTestPoint where PSecIndex = ?"));
            q.addBindValue(key);
            if (!q.exec())
                return fail(q, error);
            q.prepare(QStringLiteral("delete from TTest where PIndex = ?"));
            q.addBindValue(key);
            if (!q.exec())
                return fail(q, error);
            return record(data::AuditAction::Delete, key,
                          before.value(QStringLiteral("PNameTable")).toString(), before, error);
        },
        error);
}

// Gives an empty object when the TTest row does not exist. After a delete, record relies on this
// to get an empty state for the "after" side.
QJsonObject ProgramStore::snapshot(int key) const {
    QJsonObject program = data::AuditTrail::Row(db_, QStringLiteral("TTest"), key);
    if (program.isEmpty())
        return program;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select %1 from TTestPoint where PSecIndex = ? order by PNumPoint1")
                  .arg(QLatin1String(kPointColumns)));
    q.addBindValue(key);
    QJsonArray points;
    if (q.exec())
        while (q.next()) {
            QJsonObject point;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                point.insert(r.fieldName(i), QJsonValue::fromVariant(q.value(i)));
            points.append(point);
        }
    program.insert(QStringLiteral("TTestPoint"), points);
    return program;
}

// Must be called after the rows are written and within the same transaction, because it reads the
// new state itself. The earlier state is taken by value, so KeepChanged works on a private copy
// and not on the caller's snapshot.
bool ProgramStore::record(data::AuditAction what, int key, const QString& name, QJsonObject before,
                          QString* error) const {
    QJsonObject after = snapshot(key);
    data::AuditTrail::KeepChanged(before, after);
    return data::AuditTrail::Record(
        db_, {actor_, what, QStringLiteral("TTest"), QString::number(key), name, before, after},
        error);
}

} // namespace provixm::catalog
