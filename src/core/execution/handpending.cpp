/*
 * Tells whether a manual field differs from what the stand was last given. Snapshot copies the
 * whole row, and Pending compares one column of the present row with the copy kept in the window
 * state, only in manual mode with the stop control enabled.
 */
#include "core/execution/handpending.h"

#include "core/data/dataset.h"
#include "core/execution/testwindowstate.h"
#include "core/session/session.h"

namespace provixm::execution {

const QString HandPending::Hint =
    QStringLiteral("Значение изменено: установка получит его при следующем нажатии ▶");

QVariantMap HandPending::Snapshot(const data::Dataset& hand) {
    QVariantMap values;
    for (const QString& column : hand.columns())
        values.insert(column, hand.value(column));
    return values;
}

bool HandPending::Pending(const session::Session& session, const TestWindowState& window,
                          const data::Dataset& hand, const QString& column) {
    // Without a snapshot, or for a column it lacks, there is nothing to compare and the field is
    // not pending.
    if (session.WorkingMode() != session::WorkingMode::Manual || !session.AStop.Enabled() ||
        !window.HandSent || !window.HandSent->contains(column))
        return false;
    const QVariant now = hand.value(column);
    const QVariant sent = window.HandSent->value(column);
    // Settled before the conversions, which would otherwise blur an empty value with 0.
    if (now.isNull() || sent.isNull())
        return now.isNull() != sent.isNull();
    bool numberNow = false;
    bool numberSent = false;
    const double a = now.toDouble(&numberNow);
    const double b = sent.toDouble(&numberSent);
    // Numeric comparison makes 5 and "5.0" equal although their texts differ.
    if (numberNow && numberSent)
        return a != b;
    return now.toString() != sent.toString();
}

} // namespace provixm::execution
