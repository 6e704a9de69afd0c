#pragma once

#include "core/reports/reportdata.h"

#include <QDateTime>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace provixm::reports {

// A test cut off (a crash, a power cut) and continued from its run journal.
struct TestResumption {
    QDateTime Interrupted;
    QDateTime Continued;
};

// The interruptions of a test: in the report dataset "Прерывания" (one row each, none for a
// test run in one go) and, for an archived test, in the table TTestResumption (PMeasure =
// TMeasure.PIndex, PInterrupted, PContinued in UTC), added beside the nine tables of the file on
// first use, so that a reprint says it too.
class TestResumptions {
public:
    // The journal's list of {"interrupted", "continued"} in ISO form.
    static QVector<TestResumption> FromJournal(const QJsonArray& resumed);
    // The dataset "Прерывания" with a row per interruption.
    static ReportDataset Dataset(const QVector<TestResumption>& list);
    // Read back from the report datasets, for the archive save.
    static QVector<TestResumption> FromData(const ReportData& data);

    // Keeps the list for archived test `measure`, inside the caller's transaction.
    static bool Keep(const QSqlDatabase& db, qint64 measure, const QVector<TestResumption>& list,
                     QString* error);
    // The kept list; empty for a test run in one go, or a file without the table.
    static QVector<TestResumption> Of(const QSqlDatabase& db, qint64 measure);
    // Drops the list of a deleted test; meant for the deleting transaction.
    static bool Forget(const QSqlDatabase& db, qint64 measure, QString* error);
};

} // namespace provixm::reports
