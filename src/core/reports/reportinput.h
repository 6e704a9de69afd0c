#pragma once

#include "core/data/decisionrule.h"
#include "core/data/protocolrow.h"
#include "core/data/testpoint.h"
#include "core/data/tiprecord.h"
#include "core/reports/reportselection.h"
#include "core/reports/testreferences.h"
#include "core/reports/testresumptions.h"
#include "core/session/pointresultstore.h"
#include "core/session/resulttable.h"
#include "core/session/workingmode.h"

#include <QDateTime>
#include <QVector>
#include <array>
#include <optional>

namespace provixm::reports {

// Everything the report datasets are built from, taken from the session, the data module and
// the report window at one moment. The builders read it and change nothing.
struct ReportInput {
    session::WorkingMode WorkingMode = session::WorkingMode::None;
    // The moment of assembly, stamped on "Тип" and "Тип(Ручной)".
    QDateTime Date;
    // The current TTip and TTest rows; no meter type gives empty type fields.
    std::optional<data::TipRecord> Tip;
    std::optional<qint64> TestKey;
    // The rows of TTestBuf in PNumPoint1 order and the per-point results indexed by PNumPoint1.
    QVector<data::TestPoint> Points;
    session::PointResultStore Results;
    std::array<bool, 3> ChannelInUse{};
    ReportSelection Selection;
    // Manual mode: the rows of RXchan1..3.
    std::array<QVector<session::ResultRow>, 3> Channels;
    // The decision rule the test is judged by.
    data::DecisionRule DecisionRule = data::DecisionRule::Simple;
    // The TProtocol row.
    std::optional<data::ProtocolRow> Protocol;
    // Interruptions of an automatic test continued from its run journal.
    QVector<TestResumption> Resumptions;
    // The reference standards in use, or those archived with the test.
    QList<data::ReferenceStandard> References;

    // Channel 1..3 takes part in the protocol: in use and its box checked.
    bool Selected(int channel) const {
        return channel >= 1 && channel <= 3 && ChannelInUse[channel - 1] &&
               Selection.Checked[channel - 1];
    }
    bool Checked(int channel) const {
        return channel >= 1 && channel <= 3 && Selection.Checked[channel - 1];
    }
    QString Number(int channel) const {
        return channel >= 1 && channel <= 3 ? Selection.Numbers[channel - 1] : QString();
    }
    // The record of a point; nullptr when the store has none for it.
    const session::PointRecord* Record(int point) const {
        return Results.Contains(point) ? &Results[point] : nullptr;
    }
};

} // namespace provixm::reports
