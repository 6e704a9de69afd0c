#pragma once

#include "core/catalog/testprogram.h"
#include "core/data/protocolrow.h"
#include "core/data/tiprecord.h"
#include "core/reports/testreferences.h"
#include "core/reports/testresumptions.h"
#include "core/reports/testsignoff.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QVector>
#include <optional>

namespace provixm::catalog {

// The rows one archived test's protocol is printed again from, wherever the test is kept: its
// TMeasure date and pointers, the meter type and program it names, its TPositionCH rows by place
// and each place's TResult rows, and the TProtocol row of the file.
struct ArchivedRows {
    QDateTime PDate;
    QVariant PPointerTip; // the type's key as the stand knows it
    std::optional<qint64> TestKey;
    std::optional<data::TipRecord> Tip;
    std::optional<TestProgram> Program;   // its points place the sub-tests in the group table
    QVector<QSqlRecord> Places;           // ordered by PPositionCh
    QVector<QVector<QSqlRecord>> Results; // one list per place, in archive order
    std::optional<data::ProtocolRow> Protocol;
    // When the test was cut off and continued; empty for a test run in one go.
    QVector<reports::TestResumption> Resumptions;
    // The reference standards it was measured with.
    QList<data::ReferenceStandard> References;
    // Its verifier's sign-off and the stand it was archived on, for the check code.
    std::optional<reports::SignOff> SignOff;
    QString Stand;
};

} // namespace provixm::catalog
