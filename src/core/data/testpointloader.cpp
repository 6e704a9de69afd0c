/*
 * Refills TTestBuf from the stored points of one test program: delete, copy, renumber and, if
 * asked, append a warm-up row, all inside one transaction. WarmUpRow() builds that extra row from
 * the manual parameters, and the caller hands it to Rebuild(). Each database step reports failure
 * as false plus an error text, and the first failure ends the sequence.
 */
#include "core/data/testpointloader.h"

#include "core/data/dbconnection.h"
#include "core/data/handrow.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVector>
#include <cmath>

namespace provixm::data {

const QString TestPointLoader::DeleteStatement = QStringLiteral("delete from TTestBuf");

// The two column lists are matched by position, so a change to one needs the same change in the
// other. PNumPointBuf is not among them; Rebuild() fills it afterwards.
const QString TestPointLoader::InsertStatement = QStringLiteral(
    "insert into TTestBuf (PNumPoint, PNumPoint1, PPersentU, PPhaseUA, PPhaseUB, PPhaseUC, "
    "PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PLC, PFrequency, PTimeS, PMeasureMax, "
    "PMeasureMin, PCountMeasure, PMode, PEnergy, PTarif) "
    "select TTestPoint.PNumPoint, TTestPoint.PNumPoint1, TTestPoint.PPersentU, "
    "TTestPoint.PPhaseUA, TTestPoint.PPhaseUB, TTestPoint.PPhaseUC, TTestPoint.PPersentI, "
    "TTestPoint.PPhaseIA, TTestPoint.PPhaseIB, TTestPoint.PPhaseIC, TTestPoint.PKM, "
    "TTestPoint.PLC, TTestPoint.PFrequency, TTestPoint.PTimeS, TTestPoint.PMeasureMax, "
    "TTestPoint.PMeasureMin, TTestPoint.PCountMeasure, TTestPoint.PMode, TTestPoint.PEnergy, "
    "TTestPoint.PTarif from TTestPoint where (TTestPoint.PSecIndex = ?)");

const QString TestPointLoader::AdditionalTestsStatement =
    QStringLiteral("select PIndex from TTestBuf where (PMode=1) or (PMode=2) or (PMode=3)");

// Works from the floor, so the fraction is never negative and negative halves follow the same
// rule: -2.5 has floor -3, which is odd, and becomes -2. The result must fit in an int.
int TestPointLoader::RoundHalfEven(double x) {
    const double f = std::floor(x);
    const double d = x - f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0))
        return int(f) + 1;
    return int(f);
}

TestPoint TestPointLoader::WarmUpRow(const HandRow& hand, bool fourWire) {
    TestPoint p;
    p.PNumPoint1 = 0;
    p.PMode = PointKind::WarmUp;
    p.PPersentU = RoundHalfEven(hand.PPerUProgon);
    p.PPhaseUA = p.PPhaseUB = p.PPhaseUC = true;
    p.PPersentI = hand.PPerIProgon;
    p.PPhaseIA = true;
    p.PPhaseIB = fourWire;
    p.PPhaseIC = true;
    p.PKM = 1.0;
    p.PLC = 0;
    p.PFrequency = 50.0;
    // With the PTimeS of 10 set below, the count is the warm-up time in units of ten: 130 gives
    // 13, while 125 gives 12.5 and is rounded to the even 12.
    p.PCountMeasure = RoundHalfEven(hand.PTimeSProgon / 10.0);
    p.PTimeS = 10;
    return p;
}

namespace {
// `error` may be null, in which case just the false result tells of the failure.
bool run(QSqlQuery& q, QString* error) {
    if (q.exec())
        return true;
    if (error)
        *error = DbConnection::EngineMessage(q.lastError());
    return false;
}

bool prepare(QSqlQuery& q, const QString& sql, QString* error) {
    if (q.prepare(sql))
        return true;
    if (error)
        *error = DbConnection::EngineMessage(q.lastError());
    return false;
}

// Values are bound by position, so the list in the loop must follow the column list of the
// statement. Phase flags are stored as 0 or 1, the form TestBuf::open() reads, and an empty tariff
// is stored as null.
bool insertPoint(QSqlDatabase& db, const TestPoint& p, QString* error) {
    QSqlQuery q(db);
    if (!prepare(
            q,
            QStringLiteral(
                "insert into TTestBuf (PNumPointBuf, PNumPoint, PNumPoint1, PPersentU, PPhaseUA, "
                "PPhaseUB, PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PLC, "
                "PFrequency, "
                "PTimeS, PMeasureMax, PMeasureMin, PCountMeasure, PEnergy, PTarif, PMode) "
                "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            error))
        return false;
    for (const QVariant& v :
         {QVariant(p.PNumPointBuf),  QVariant(p.PNumPoint),
          QVariant(p.PNumPoint1),    QVariant(p.PPersentU),
          QVariant(int(p.PPhaseUA)), QVariant(int(p.PPhaseUB)),
          QVariant(int(p.PPhaseUC)), QVariant(p.PPersentI),
          QVariant(int(p.PPhaseIA)), QVariant(int(p.PPhaseIB)),
          QVariant(int(p.PPhaseIC)), QVariant(p.PKM),
          QVariant(p.PLC),           QVariant(p.PFrequency),
          QVariant(p.PTimeS),        QVariant(p.PMeasureMax),
          QVariant(p.PMeasureMin),   QVariant(p.PCountMeasure),
          QVariant(p.PEnergy),       p.PTarif.isEmpty() ? QVariant() : QVariant(p.PTarif),
          QVariant(ToNumber(p.PMode))})
        q.addBindValue(v);
    return run(q, error);
}
} // namespace

bool TestPointLoader::Rebuild(QSqlDatabase& db, std::optional<qint64> testKey,
                              const std::optional<TestPoint>& warmUp, QString* error) {
    auto steps = [&]() {
        QSqlQuery q(db);
        if (!prepare(q, DeleteStatement, error) || !run(q, error))
            return false;
        if (!prepare(q, InsertStatement, error))
            return false;
        // Without a key, null is bound. In SQL a comparison with null is not true for any row, so
        // nothing is copied and the working copy ends up empty or with the warm-up row alone.
        q.addBindValue(testKey ? QVariant(*testKey) : QVariant());
        if (!run(q, error))
            return false;
        // The program's own numbers go to PNumPointBuf; PNumPoint1 becomes 1, 2, 3 ... in
        // their order.
        if (!prepare(q, QStringLiteral("update TTestBuf set PNumPointBuf = PNumPoint1"), error) ||
            !run(q, error))
            return false;
        // The keys are read in full before the updates start, so no select is still running over
        // the table being changed. Program numbers 5, 5 and 9 become 1, 2 and 3, with PIndex
        // deciding between the two equal ones.
        QVector<qint64> keys;
        q.setForwardOnly(true);
        if (!prepare(q, QStringLiteral("select PIndex from TTestBuf order by PNumPointBuf, PIndex"),
                     error) ||
            !run(q, error))
            return false;
        while (q.next())
            keys.push_back(q.value(0).toLongLong());
        QSqlQuery u(db);
        // Prepared once and run for each key with new values.
        if (!prepare(u, QStringLiteral("update TTestBuf set PNumPoint1 = ? where PIndex = ?"),
                     error))
            return false;
        for (int i = 0; i < keys.size(); ++i) {
            u.bindValue(0, i + 1);
            u.bindValue(1, keys[i]);
            if (!run(u, error))
                return false;
        }
        // The warm-up row must come after the renumbering, or it would get a running number too.
        // It keeps PNumPoint1 = 0 and so sorts ahead of the points.
        return !warmUp || insertPoint(db, *warmUp, error);
    };
    return DbConnection::InTransaction(db, steps, error);
}

} // namespace provixm::data
