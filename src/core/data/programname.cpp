/*
 * Compares program names by a trimmed, case-folded key and finds a free name by numbering.
 */
#include "core/data/programname.h"

namespace provixm::data {

QString ProgramName::Key(const QString& name) {
    return name.trimmed().toCaseFolded();
}

bool ProgramName::Same(const QString& a, const QString& b) {
    return Key(a) == Key(b);
}

QString ProgramName::Free(const QString& wanted, const QStringList& taken) {
    const QString base = wanted.trimmed().left(MaxLength);
    auto isTaken = [&taken](const QString& name) {
        for (const QString& t : taken)
            if (Same(t, name))
                return true;
        return false;
    };
    if (!isTaken(base))
        return base;
    // A 20-character base is cut to 16 to make room for " (2)", and to 15 from " (10)" on.
    // Trimming after the cut avoids a double blank.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        const QString name = base.left(MaxLength - suffix.size()).trimmed() + suffix;
        if (!isTaken(name))
            return name;
    }
}

} // namespace provixm::data
