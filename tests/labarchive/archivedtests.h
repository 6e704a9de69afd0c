#pragma once

#include "reports/reportdata.h"

#include <QSqlDatabase>
#include <QString>

namespace provixm::labarchive::test {

// The report datasets of one finished test as the report window hands them to the archive:
// `places` meters with `points` error points each, numbers "<prefix>-<place>".
reports::ReportData FinishedTest(int places, int points, const QString& numberPrefix,
                                 qint64 tipKey = 1, qint64 testKey = 1);

// Saves `count` such tests into the file open on `db` through the archive writer, so each is
// also queued for the laboratory archive. False with the message in `error`.
bool ArchiveTests(QSqlDatabase db, int count, int places, int points, QString* error);

} // namespace provixm::labarchive::test
