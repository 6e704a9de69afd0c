// Writes archive rows into a database file from a second process: COUNT archived tests, each a
// TMeasure row, one TPositionCH row and five TResult rows, one transaction per test.
// Usage: data_writer_helper FILE COUNT TAG
#include "core/data/dbconnection.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>

using provixm::data::DbConnection;

// Inserts linked rows through one Qt SQL connection, taking every child's PSecIndex from the key
// its parent's insert returned. The ok flag runs through the steps of a test, so after a failure
// no further statement is executed and the whole test is rolled back. The exit code is 2 for a
// wrong argument count, 1 for a failed open or write and 0 at the end.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    const QString tag = args[3];
    QString error;
    if (!DbConnection::Open(args[1], QStringLiteral("writer"), &error)) {
        err << error << "\n";
        return 1;
    }
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("writer"));
    // Qt::endl flushes, so a process reading the pipe sees this line before the first insert
    // starts.
    out << "started" << Qt::endl;
    const int count = args[2].toInt();
    for (int i = 0; i < count; ++i) {
        QSqlQuery q(db);
        bool ok = db.transaction();
        ok = ok && q.prepare("insert into TMeasure (PDate, PPointerTip, PPointerTest) "
                             "values (?, 1, 1)");
        q.addBindValue(QStringLiteral("2025-01-01T00:00:00"));
        ok = ok && q.exec();
        // Read the key before q is prepared for the next insert, since the same query object is
        // reused.
        const qint64 m = q.lastInsertId().toLongLong();
        ok = ok && q.prepare("insert into TPositionCH (PSecIndex, PPositionCh, PNumber) "
                             "values (?, 1, ?)");
        q.addBindValue(m);
        q.addBindValue(tag);
        ok = ok && q.exec();
        const qint64 p = q.lastInsertId().toLongLong();
        // Testing ok here ends the loop at the first failed row, which leaves that row's error in
        // q for the message below.
        for (int k = 1; ok && k <= 5; ++k) {
            ok = q.prepare("insert into TResult (PSecIndex, PPointNumber, PKM) values (?, ?, ?)");
            q.addBindValue(p);
            q.addBindValue(k);
            q.addBindValue(tag);
            ok = ok && q.exec();
        }
        ok = ok && db.commit();
        if (!ok) {
            err << "write " << i << " failed: " << q.lastError().text() << " / "
                << db.lastError().text() << "\n";
            db.rollback();
            return 1;
        }
    }
    out << "done" << Qt::endl;
    return 0;
}
