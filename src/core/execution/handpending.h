#pragma once

#include "core/session/rgb.h"

#include <QString>
#include <QVariantMap>

namespace provixm::data {
class Dataset;
}
namespace provixm::session {
class Session;
}

namespace provixm::execution {

class TestWindowState;

// A manual value changed while the stand measures reaches the stand only with the next ▶; until
// then the field says so, so that the operator does not read the old output as the new one.
class HandPending {
public:
    // The hint a pending field shows, and the colour of its text: dark blue, readable on white
    // and on the red of a current above the meter's maximum.
    static const QString Hint;
    static constexpr session::Rgb TextColour{0, 70, 200};

    // The manual row THand as it is now, column by column: what ▶ has just sent.
    static QVariantMap Snapshot(const data::Dataset& hand);
    // THand `column` holds another value than the stand was last given in the running manual
    // test; never outside one.
    static bool Pending(const session::Session& session, const TestWindowState& window,
                        const data::Dataset& hand, const QString& column);
};

} // namespace provixm::execution
