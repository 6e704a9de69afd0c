#pragma once

#include "core/data/referencestandards.h"
#include "core/reports/reportdata.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace provixm::reports {

// The reference standards a test was measured with, by value: in the report dataset "Эталоны"
// (one row each) and, for an archived test, in the table TMeasureReference (PMeasure =
// TMeasure.PIndex), added beside the nine tables on first use, so that a later edit of a
// standard does not change an old test and a reprint names the standards it had.
class TestReferences {
public:
    static ReportDataset Dataset(const QList<data::ReferenceStandard>& standards);
    // The standards in use with the operator's decision to go on past a certificate's end
    // marked on those it names (by serial number).
    static QList<data::ReferenceStandard>
    WithDecisions(QList<data::ReferenceStandard> inUse,
                  const QList<data::ReferenceStandard>& accepted);
    // Read back from the report datasets, for the archive save.
    static QList<data::ReferenceStandard> FromData(const ReportData& data);

    // Keeps the list for archived test `measure`, inside the caller's transaction.
    static bool Keep(const QSqlDatabase& db, qint64 measure,
                     const QList<data::ReferenceStandard>& standards, QString* error);
    // The kept list; empty for a test archived without standards, or a file without the table.
    static QList<data::ReferenceStandard> Of(const QSqlDatabase& db, qint64 measure);
    // Drops the list of a deleted test; meant for the deleting transaction.
    static bool Forget(const QSqlDatabase& db, qint64 measure, QString* error);
};

} // namespace provixm::reports
