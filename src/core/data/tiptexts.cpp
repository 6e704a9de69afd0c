/*
 * Turns the numeric codes of a meter type into the texts shown to the user. Each lookup returns
 * empty text for a code it does not know, and TypeParameters() combines the lookups and the number
 * formats for one TipRecord.
 */
#include "core/data/tiptexts.h"

#include <QLocale>
#include <algorithm>

namespace provixm::data {

namespace {

// The index is the stored unit code, so entries must not be reordered; the display order is kept
// apart in MeterConstantUnitOrder. The reactive list below has the same unit forms at the same
// codes.
const char* const kActiveUnits[] = {"об/кВт*час", "имп/кВт*час", "кВт*час/имп", "об/Вт*час",
                                    "имп/Вт*час", "кВт*час/об",  "Вт*час/об",   "Вт*час/имп"};
const char* const kReactiveUnits[] = {"об/кВар*час", "имп/кВар*час", "кВар*час/имп", "об/Вар*час",
                                      "имп/Вар*час", "кВар*час/об",  "Вар*час/об",   "Вар*час/имп"};

// The C locale gives a decimal point whatever the user's settings are: 57.74 becomes "57.7".
QString oneDecimal(double x) {
    return QLocale::c().toString(x, 'f', 1);
}

} // namespace

QString InstrumentText(int instrument) {
    switch (instrument) {
    case 1:
        return QStringLiteral("Счетчик");
    case 2:
        return QStringLiteral("Преобразователь");
    default:
        return {};
    }
}

QString PanelPhaseText(int phase) {
    switch (phase) {
    case 1:
        return QStringLiteral("1ф");
    case 2:
        return QStringLiteral("3ф 3п");
    case 3:
        return QStringLiteral("3ф 4п");
    default:
        return {};
    }
}

QString ProtocolPhaseText(int phase) {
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

QString MeterConstantUnit(int energy, int code) {
    if (code < 0 || code > 7)
        return {};
    if (energy == 1)
        return QString::fromUtf8(kActiveUnits[code]);
    if (energy == 2)
        return QString::fromUtf8(kReactiveUnits[code]);
    return {};
}

// A position in this list is not the unit code: position 2 holds the text of code 3.
// MeterConstantUnitIndex() leads from the code back to the position, for example from 2 to 5.
QStringList MeterConstantUnitChoices(int energy) {
    QStringList texts;
    if (energy != 1 && energy != 2)
        return texts;
    for (int code : MeterConstantUnitOrder)
        texts << MeterConstantUnit(energy, code);
    return texts;
}

int MeterConstantUnitIndex(int code) {
    const auto* at = std::find(MeterConstantUnitOrder.begin(), MeterConstantUnitOrder.end(), code);
    return at == MeterConstantUnitOrder.end() ? -1 : int(at - MeterConstantUnitOrder.begin());
}

QString DiapasonText(int diapason) {
    static const char* const ranges[] = {
        "(0 до 5) мА",         "(0 до 20) мА",       "(4 до 20) мА", "(-5 до 0 до 5) мА",
        "(-20 до 0 до 20) мА", "(0 до 2.5 до 5) мА", "2.0 В"};
    // Codes start at 1 and the array at 0, so code 7 reads ranges[6], the last entry.
    if (diapason < 1 || diapason > 7)
        return {};
    return QString::fromUtf8(ranges[diapason - 1]);
}

TypeParameterTexts TypeParameters(const TipRecord& tip) {
    TypeParameterTexts t;
    t.Instrument = InstrumentText(tip.PInstrument);
    t.Phase = PanelPhaseText(tip.PPhase);
    t.Energy = EnergyText(tip.PEnergy);
    t.Unom = oneDecimal(tip.PUnom);
    t.Inom = oneDecimal(tip.PInom);
    t.Imax = oneDecimal(tip.PImax);
    // Up to 15 significant digits without padding zeros, so 3200 stays "3200" and 0.5 stays "0.5".
    t.ReductRate = QLocale::c().toString(tip.PReductRate, 'g', 15);
    // Compares with the exact text from EnergyText(), so the two literals must stay equal. An
    // unknown energy code leaves the energy text empty but still selects the reactive units.
    t.ActiveUnitSelector = t.Energy == QStringLiteral("Активная");
    t.ReductRateUnit = MeterConstantUnit(t.ActiveUnitSelector ? 1 : 2, tip.PIdentReductRate);
    t.Diapason = DiapasonText(tip.PDiapason);
    return t;
}

} // namespace provixm::data
