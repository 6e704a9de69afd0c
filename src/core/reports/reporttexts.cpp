/*
 * Turns codes and numbers into the texts that protocols print; the code lookups forward to the
 * data layer, the number formats are made here.
 */
#include "core/reports/reporttexts.h"

#include "core/data/tiptexts.h"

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
    return data::MeterConstantUnit(energy, code);
}

QString PhaseText(int phase) {
    return data::ProtocolPhaseText(phase);
}

QString EnergyText(int energy) {
    return data::EnergyText(energy);
}

QString DiapasonText(int diapason) {
    return data::DiapasonText(diapason);
}

QString GeneralNumber(double x) {
    return QLocale::c().toString(x, 'g', 15);
}

QString Fixed3(double x) {
    // Infinity and NaN give an empty text.
    if (!std::isfinite(x))
        return {};
    // Six significant digits first, then the three decimals.
    const double rounded = QString::number(x, 'g', 6).toDouble();
    // 1234.5678 was first rounded to 1234.57, so it prints as "1234.570".
    QString s = QString::number(rounded, 'f', 3);
    // -0.0004 arrives here as "-0.000"; dropping the first character leaves "0.000".
    if (s == QLatin1String("-0.000"))
        s.remove(0, 1);
    return s;
}

} // namespace provixm::reports
