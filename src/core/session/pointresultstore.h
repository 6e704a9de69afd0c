#pragma once

#include "core/session/pointuncertainty.h"

#include <QVector>
#include <array>
#include <functional>
#include <optional>

namespace provixm::session {

// What was measured at one point for the three channels (index 0..2 is channel 1..3).
struct PointRecord {
    // Marks a quantity not measured; the reports skip a channel whose value holds it.
    static constexpr long double kNotMeasured = -201;

    std::array<long double, 3> ValueResult{kNotMeasured, kNotMeasured, kNotMeasured};
    std::array<long double, 3> MeanResult{kNotMeasured, kNotMeasured, kNotMeasured};
    std::array<long double, 3> SkoResult{kNotMeasured, kNotMeasured, kNotMeasured};
    std::array<long double, 3> SumResult{};
    std::array<long double, 3> SumSqResult{};
    // Number of values; for sensitivity and creep points the pulse state 0..3.
    std::array<int, 3> CountResult{};
    bool PointDone = false;
    // An error point's uncertainty budget per channel, once the channel has a value.
    std::array<std::optional<PointUncertainty>, 3> Uncertainty{};

    // The three channels back to not measured; PointDone is kept.
    void ResetChannels();
};

// The per-point result store, indexed by the point's running number PNumPoint1 (0 is the
// warm-up row, or the only record in manual mode).
class PointResultStore {
public:
    PointResultStore() = default;
    // A copy holds the records only; nobody hears of its changes.
    PointResultStore(const PointResultStore& other) : records_(other.records_) {}
    PointResultStore& operator=(const PointResultStore& other) {
        records_ = other.records_;
        return *this;
    }

    // Sizes the store; every record is not measured.
    void Resize(int records);
    int Size() const { return int(records_.size()); }
    bool Contains(int point) const { return point >= 0 && point < records_.size(); }

    // A point outside the store has no record: callers check Contains first.
    PointRecord& operator[](int point) { return records_[point]; }
    const PointRecord& operator[](int point) const { return records_[point]; }

    // Every record back to not measured, PointDone included.
    void ResetAll();

    // Who hears of a changed record: its point, or -1 after Resize and ResetAll. The result
    // handlers write through operator[] and then announce the record they changed.
    void SetChangeHandler(std::function<void(int point)> handler) { changed_ = std::move(handler); }
    void RecordChanged(int point) const {
        if (changed_)
            changed_(point);
    }

private:
    QVector<PointRecord> records_;
    std::function<void(int)> changed_;
};

} // namespace provixm::session
