#pragma once

#include "core/data/tiprecord.h"

#include <QString>
#include <QStringList>
#include <array>

namespace provixm::data {

// Texts of a meter type's codes (TTip). Where the protocol and the configuration panel word a
// code differently, both are named here.

// "Счетчик" for PInstrument 1, "Преобразователь" for 2; empty otherwise.
QString InstrumentText(int instrument);

// The panel's wiring texts "1ф", "3ф 3п", "3ф 4п" for PPhase 1..3; empty otherwise.
QString PanelPhaseText(int phase);
// The protocol's wiring texts "1ф", "3ф.3п", "3ф.4п" for PPhase 1..3; empty otherwise.
QString ProtocolPhaseText(int phase);

// "Активная", "Реактивная" for PEnergy 1, 2; empty otherwise.
QString EnergyText(int energy);

// Unit of the meter constant by the energy kind (1 active, 2 reactive) and the unit code 0..7;
// empty for any other kind or code.
QString MeterConstantUnit(int energy, int code);
// The unit selectors list the codes in this order.
inline constexpr std::array<int, 8> MeterConstantUnitOrder{0, 1, 3, 4, 5, 2, 6, 7};
// The texts of the unit selector of an energy kind (1 active, 2 reactive) in the selector's
// order; empty for any other kind.
QStringList MeterConstantUnitChoices(int energy);
// Position of a unit code in the selectors; -1 for a code they do not offer.
int MeterConstantUnitIndex(int code);

// Converter output range for PDiapason 1..7; empty otherwise (0 included).
QString DiapasonText(int diapason);

// What the disabled group "Параметры прибора" of the main window shows for a meter type.
struct TypeParameterTexts {
    QString Instrument; // DBinstrument "Тип"
    QString Phase;      // DBComboBoxEh3 "Схема включения"
    QString Energy;     // DBComboBoxEh2 "Энергия"
    QString Unom;       // DBUnom, one decimal
    QString Inom;       // DBInom, one decimal
    QString Imax;       // DBNumberEditEh1, one decimal
    QString ReductRate; // DBEditEh3 "Постоянная счетчика"
    // DBComboBoxEh1 (active) is shown when the energy text is "Активная", otherwise
    // DBComboBoxEh4 (reactive); the other one is hidden.
    bool ActiveUnitSelector = true;
    QString ReductRateUnit; // the shown selector's text for PIdentReductRate
    QString Diapason;       // DBComboBoxEh5 "Диапазон выходного сигнала"
};

TypeParameterTexts TypeParameters(const TipRecord& tip);

} // namespace provixm::data
