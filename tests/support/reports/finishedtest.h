#pragma once

#include "core/data/testpoint.h"
#include "core/session/pointresultstore.h"

#include <array>

namespace provixm::session {
class Session;
}

namespace provixm::reports::sample {

// A row of TTestBuf: an error point with all phases on at 100 % voltage.
data::TestPoint ErrorPoint(int number, double current = 100, double km = 1, int lc = 0,
                           double max = 1.0, double min = -1.0);
// A sensitivity (1), creep (2) or counting-device (3) row.
data::TestPoint ExtraPoint(int number, int mode);

// A finished measurement of place `channel` (1..3) at `point`.
void Measure(session::PointResultStore& store, int point, int channel, double mean,
             double sko = 0.01, int count = 5);
// The pulse state of a sensitivity or creep point for place `channel`.
void PulseState(session::PointResultStore& store, int point, int channel, int state);

// A finished automatic test of `points` error points (power factors 1, 0.5 L and 0.8 C in turn)
// measured on the places in use.
void LoadFinishedTest(session::Session& session, int points, const std::array<bool, 3>& places);

// The uncertainty budget of every measured error value of the session, as the result handler
// keeps it, with the session's inputs.
void AddBudgets(session::Session& session);

} // namespace provixm::reports::sample
