#pragma once

#include "core/reports/reportdata.h"

#include <QSqlDatabase>
#include <QString>

namespace provixm::labarchive::test {

// The report datasets of one finished test as the report window hands them to the archive:
// `places` meters with `points` error points each, numbers "<prefix>-<place>".
reports::ReportData FinishedTest(int places, int points, const QString& numberPrefix,
                                 qint64 tipKey = 1, qint64 testKey = 1);

// What a test keeps beside the nine tables added to its datasets: the decision rule with the
// guard band and a budget per result, one interruption, and a reference meter past its
// certificate that the operator went on with.
void AddKeptAlongside(reports::ReportData& data);

// Saves `count` such tests into the file open on `db` through the archive writer, so each is
// also queued for the laboratory archive; with `kept`, each with AddKeptAlongside. False with
// the message in `error`.
bool ArchiveTests(QSqlDatabase db, int count, int places, int points, QString* error,
                  bool kept = false);

} // namespace provixm::labarchive::test
