#pragma once

#include <QString>
#include <array>

namespace provixm::reports {

// What the operator chose in the report window: the channel boxes CBnum1..3 and the meter
// numbers typed in ENUM1..3 (index 0..2 is channel 1..3).
struct ReportSelection {
    std::array<bool, 3> Checked{};
    std::array<QString, 3> Numbers;
};

} // namespace provixm::reports
