#pragma once

#include "core/reports/reportdata.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::reports {

// WriteArchive: copies "Тип", "Параметры" and "Результаты" into TMeasure, TPositionCH and
// TResult, each child row carrying the key its parent row was just given, and queues the test
// for the laboratory archive. The whole test is written in one transaction: a failure leaves
// nothing of it, neither rows nor queue entry, so it can be saved again.
class ArchiveWriter {
public:
    // Archive column widths the report texts must fit.
    static constexpr int NumberLength = 15;
    static constexpr int PowerFactorLength = 6;

    // Why the datasets cannot be archived as they are (a meter number or a power-factor text
    // too long for its column, naming the field and the place); empty when they can.
    static QString Check(const ReportData& data);

    // Writes the test; false with the engine's message in `error` after a failure, in which
    // case nothing was stored. `measure` receives the test's TMeasure key; a protocol number
    // the test was already printed with is kept for it in the same transaction. With
    // `closeJournal` the run journal of the test ends with it.
    static bool Write(QSqlDatabase db, const ReportData& data, QString* error,
                      qint64* measure = nullptr, std::optional<int> protocolNumber = {},
                      bool closeJournal = false);
};

} // namespace provixm::reports
