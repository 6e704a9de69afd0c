#pragma once

#include "core/catalog/archivedrows.h"
#include "core/reports/reportdata.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace provixm::catalog {

// The report datasets of an archived test, built from its TMeasure, TPositionCH and TResult rows
// with the same names, fields and texts as the datasets of the test printed right after it ran,
// so that every protocol template prints it again. The meter type and the program come from TTip
// and TTest as they are now, or from their kept copies after a delete (no type fields when
// neither has them); "Данные для протокола" is the current TProtocol row with the number the
// test was first printed with, when it was.
class ArchiveReprint {
public:
    // Replaces everything in `data`; false with the reason when the test is missing or the file
    // cannot be read.
    static bool Build(QSqlDatabase db, qint64 measure, reports::ReportData& data, QString* error);

    // The rows of archived test `measure` in the file; false with the reason.
    static bool Read(QSqlDatabase db, qint64 measure, ArchivedRows& rows, QString* error);
    // The file's "Данные для протокола" row; none when the file has no such row.
    static bool ReadProtocol(QSqlDatabase db, std::optional<data::ProtocolRow>& protocol,
                             QString* error);
    // The datasets from rows read wherever the test is kept; replaces everything in `data`.
    static void FromRows(const ArchivedRows& rows, reports::ReportData& data);
    // The decision rule a test was judged by and the budget of each of its archived results
    // (`budgetOf` a result row, in the order of UncertaintyStore::ResultColumns(); empty when
    // none), added to the datasets FromRows made, and the error curves drawn again with them;
    // nothing for a test kept without a rule.
    static void AddUncertainty(const std::optional<QString>& rule, const ArchivedRows& rows,
                               const std::function<QVariantList(const QSqlRecord&)>& budgetOf,
                               reports::ReportData& data);
};

} // namespace provixm::catalog
