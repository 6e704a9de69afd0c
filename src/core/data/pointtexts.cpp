/*
 * Turns the numeric codes of a test point into the short texts shown to the operator.
 */
#include "core/data/pointtexts.h"

namespace provixm::data {

QString PointKindText(int mode) {
    switch (mode) {
    case 0:
        return QStringLiteral("п");
    case 1:
        return QStringLiteral("ч");
    case 2:
        return QStringLiteral("с");
    case 3:
        return QStringLiteral("су");
    case 5:
        return QStringLiteral("прогр");
    // Codes without a text, such as 4, give an empty string instead of an error.
    default:
        return {};
    }
}

QString LoadCharacterText(int lc) {
    switch (lc) {
    case 0:
        return QStringLiteral("*");
    case 1:
        return QStringLiteral("L");
    case 2:
        return QStringLiteral("C");
    default:
        return {};
    }
}

} // namespace provixm::data
