/*
 * Clears measurement records; the store-wide operations send one notification after all records
 * are reset.
 */
#include "pointresultstore.h"

namespace provixm::session {

void PointRecord::ResetChannels() {
    ValueResult.fill(kNotMeasured);
    MeanResult.fill(kNotMeasured);
    SkoResult.fill(kNotMeasured);
    SumResult.fill(0);
    SumSqResult.fill(0);
    CountResult.fill(0);
    Uncertainty.fill(std::nullopt);
}

void PointResultStore::Resize(int records) {
    // A count of -1 must become 0, as QVector::fill would otherwise keep the old size.
    records_.fill(PointRecord{}, std::max(0, records));
    RecordChanged(-1);
}

void PointResultStore::ResetAll() {
    records_.fill(PointRecord{});
    RecordChanged(-1);
}

} // namespace provixm::session
