#pragma once

namespace provixm::data {

// The kind of a test point (TTestBuf.PMode). The database keeps the number; other numbers than
// the named ones may occur in a program and stay as they are.
enum class PointKind { Error = 0, Sensitivity = 1, Creep = 2, CountingDevice = 3, WarmUp = 5 };

constexpr int ToNumber(PointKind kind) {
    return static_cast<int>(kind);
}
constexpr PointKind PointKindFromNumber(int number) {
    return static_cast<PointKind>(number);
}

} // namespace provixm::data
