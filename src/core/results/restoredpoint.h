#pragma once

namespace provixm::data {
struct TestPoint;
}
namespace provixm::session {
class Session;
struct PointRecord;
} // namespace provixm::session

namespace provixm::results {

// Puts a point's record taken over from the run journal into the result store and shows it in
// the point table as the result handlers showed it when it was measured: value, mean and
// deviation of an error point in its tolerance colours, "Есть"/"Нет" of a sensitivity or creep
// test, the counting device's error.
void ShowRestoredPoint(session::Session& session, const data::TestPoint& point,
                       const session::PointRecord& record);

} // namespace provixm::results
