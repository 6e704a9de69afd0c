#pragma once

#include <QString>
#include <QStringList>

namespace provixm::data {

// How test program names compare: the blanks around a name and the case of its letters do not
// count, so that " Поверка" and "поверка" name the same program as "Поверка".
class ProgramName {
public:
    static constexpr int MaxLength = 20;

    static QString Key(const QString& name);
    static bool Same(const QString& a, const QString& b);
    // `wanted` when no name in `taken` is the same, else the first free "wanted (2)", "(3)" …,
    // `wanted` cut so that the whole fits MaxLength.
    static QString Free(const QString& wanted, const QStringList& taken);
};

} // namespace provixm::data
