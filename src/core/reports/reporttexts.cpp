#include "reports/reporttexts.h"

#include <QLocale>
#include <cmath>

namespace provixm::reports {

QString PowerFactorText(double km, int lc) {
    const QString number = GeneralNumber(km);
    if (std::fabs(km) == 1)
        return number;
    const QString suffix = lc == 1   ? QStringLiteral("L")
                           : lc == 2 ? QStringLiteral("C")
                                     : QString();
    return number + QLatin1Char(' ') + suffix;
}

QString MeterConstantUnit(int energy, int code) {
    static const char* const active[] = {"об/кВт*час", "имп/кВт*час", "кВт*час/имп", "об/Вт*час",
                                         "имп/Вт*час", "кВт*час/об",  "Вт*час/об",   "Вт*час/имп"};
    static const char* const reactive[] = {"об/кВар*час", "имп/кВар*час", "кВар*час/имп",
                                           "об/Вар*час",  "имп/Вар*час",  "кВар*час/об",
                                           "Вар*час/об",  "Вар*час/имп"};
    if (code < 0 || code > 7)
        return {};
    if (energy == 1)
        return QString::fromUtf8(active[code]);
    if (energy == 2)
        return QString::fromUtf8(reactive[code]);
    return {};
}

QString PhaseText(int phase) {
    switch (phase) {
    case 1:
        return QStringLiteral("1ф");
    case 2:
        return QStringLiteral("3ф.3п");
    case 3:
        return QStringLiteral("3ф.4п");
    default:
        return {};
    }
}

QString EnergyText(int energy) {
    switch (energy) {
    case 1:
        return QStringLiteral("Активная");
    case 2:
        return QStringLiteral("Реактивная");
    default:
        return {};
    }
}

QString DiapasonText(int diapason) {
    static const char* const ranges[] = {
        "(0 до 5) мА",         "(0 до 20) мА",       "(4 до 20) мА", "(-5 до 0 до 5) мА",
        "(-20 до 0 до 20) мА", "(0 до 2.5 до 5) мА", "2.0 В"};
    if (diapason < 1 || diapason > 7)
        return {};
    return QString::fromUtf8(ranges[diapason - 1]);
}

QString GeneralNumber(double x) {
    return QLocale::c().toString(x, 'g', 15);
}

QString Fixed3(double x) {
    if (!std::isfinite(x))
        return {};
    // Six significant digits first, then the three decimals.
    const double rounded = QString::number(x, 'g', 6).toDouble();
    QString s = QString::number(rounded, 'f', 3);
    if (s == QLatin1String("-0.000"))
        s.remove(0, 1);
    return s;
}

} // namespace provixm::reports
