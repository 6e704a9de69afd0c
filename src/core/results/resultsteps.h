#pragma once

#include "core/session/pointresultstore.h"
#include "core/session/rgb.h"
#include "core/session/standstate.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace provixm::session {
class Session;
class TestControl;
} // namespace provixm::session

namespace provixm::results {

// The steps every result handler shares.

// The number text of a result from byte `from` on: blanks skipped, "-", "." and digits kept.
// Any other byte makes the whole message unusable: no value.
std::optional<QByteArray> ExtractNumber(const QByteArray& payload, int from = 0);

// The channel a result names by its markers (channel 1..3); the highest channel named wins.
// 0 when none occurs.
int ChannelByMarkers(const QByteArray& payload, const char* marker1, const char* marker2,
                     const char* marker3);

// Adds value v to channel c (1..3) of a record: last value, sums, count, mean and the
// standard deviation of the values (over n), all in extended precision.
void UpdateStatistics(session::PointRecord& record, int c, long double v);

// Light red outside [ErrorMin, ErrorMax] of the point set on the stand; a limit is inside.
session::Rgb ToleranceColour(long double x, const session::StandState& state);

// Seven significant digits, three decimals ("0.500", "12345.680"); above seven digits before
// the point the scientific form ("1.234568E7").
QString ResultFormat(long double x);

// A value for the channel tables and the chart: rounded to three decimals, halves to even.
double RoundMilli(long double x);

// The next point when ANext is enabled, otherwise the end of the test.
void AdvancePoint(session::Session& session, session::TestControl& control);

} // namespace provixm::results
