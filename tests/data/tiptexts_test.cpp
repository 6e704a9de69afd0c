/*
 * Pins down the texts shown for the numeric codes of meter types and test points, by running
 * tables of codes through the conversion functions. Codes outside the known range are included,
 * since they must give an empty text or a position of -1 rather than a wrong entry. The unit
 * functions are also checked against each other, because a selector's list, the position of a code
 * in it and the text of that code have to agree.
 */
#include "core/data/pointtexts.h"
#include "core/data/tiptexts.h"
#include "core/reports/reporttexts.h"

#include <gtest/gtest.h>

namespace provixm::data {
namespace {

// One number is fed to four unrelated lookups, so a row does not describe one device: 3 is a valid
// wiring but no instrument and no energy.
struct CodeCase {
    int code;
    const char* instrument;
    const char* panelPhase;
    const char* protocolPhase;
    const char* energy;
};

TEST(TipTexts, CodesOfTheTypeParameters) {
    const CodeCase cases[] = {
        {0, "", "", "", ""},
        {1, "Счетчик", "1ф", "1ф", "Активная"},
        {2, "Преобразователь", "3ф 3п", "3ф.3п", "Реактивная"},
        {3, "", "3ф 4п", "3ф.4п", ""},
        {4, "", "", "", ""},
    };
    for (const CodeCase& c : cases) {
        // Adds the code to the failure messages below, which would otherwise not say which row
        // failed.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(InstrumentText(c.code), QString::fromUtf8(c.instrument));
        EXPECT_EQ(PanelPhaseText(c.code), QString::fromUtf8(c.panelPhase));
        EXPECT_EQ(ProtocolPhaseText(c.code), QString::fromUtf8(c.protocolPhase));
        EXPECT_EQ(EnergyText(c.code), QString::fromUtf8(c.energy));
        // The protocol keeps its own wording of the wiring.
        EXPECT_EQ(reports::PhaseText(c.code), ProtocolPhaseText(c.code));
    }
}

TEST(TipTexts, UnitSelectorsListTheCodesOutOfOrder) {
    EXPECT_EQ(MeterConstantUnitChoices(1),
              QStringList({"об/кВт*час", "имп/кВт*час", "об/Вт*час", "имп/Вт*час", "кВт*час/об",
                           "кВт*час/имп", "Вт*час/об", "Вт*час/имп"}));
    EXPECT_EQ(MeterConstantUnitChoices(2),
              QStringList({"об/кВар*час", "имп/кВар*час", "об/Вар*час", "имп/Вар*час",
                           "кВар*час/об", "кВар*час/имп", "Вар*час/об", "Вар*час/имп"}));
    EXPECT_TRUE(MeterConstantUnitChoices(0).isEmpty());
    // The list runs through the codes in the order 0, 1, 3, 4, 5, 2, 6, 7, so a position must not
    // be stored as a code or the other way round. Code 2, for example, is the fifth position
    // counted from 0, кВт*час/имп. Unknown codes give -1.
    const std::pair<int, int> positions[] = {{0, 0}, {1, 1}, {2, 5}, {3, 2},  {4, 3},
                                             {5, 4}, {6, 6}, {7, 7}, {8, -1}, {-1, -1}};
    for (const auto& [code, position] : positions) {
        EXPECT_EQ(MeterConstantUnitIndex(code), position) << code;
        // The -1 of an unknown code is no valid index into the list.
        if (position >= 0) {
            EXPECT_EQ(MeterConstantUnitChoices(1)[position], MeterConstantUnit(1, code));
        }
    }
}

struct ParameterCase {
    const char* name;
    TipRecord tip;
    TypeParameterTexts expected;
};

// Six of the arguments are easily swapped numbers of the same kind: three codes, then voltage,
// nominal current and maximum current. Fields not listed keep the defaults of TipRecord.
TipRecord tip(int instrument, int phase, int energy, double unom, double inom, double imax,
              double rate, int rateUnit, int diapason) {
    TipRecord t;
    t.PInstrument = instrument;
    t.PPhase = phase;
    t.PEnergy = energy;
    t.PUnom = unom;
    t.PInom = inom;
    t.PImax = imax;
    t.PReductRate = rate;
    t.PIdentReductRate = rateUnit;
    t.PDiapason = diapason;
    return t;
}

TEST(TipTexts, TypeParameterGroup) {
    // Voltage and currents are shown with one decimal, so 100 becomes 100.0, while the constant
    // keeps just the digits it needs: 3200 or 0.25. The unit follows from energy and code
    // together: reactive with code 2 gives кВар*час/имп. An energy of 0 is treated like reactive
    // here, so code 7 gives Вар*час/имп.
    const ParameterCase cases[] = {
        {"active single-phase meter",
         tip(1, 1, 1, 100, 5, 60, 3200, 1, 0),
         {"Счетчик", "1ф", "Активная", "100.0", "5.0", "60.0", "3200", true, "имп/кВт*час", ""}},
        {"reactive three-wire meter",
         tip(1, 2, 2, 57.7, 1, 2, 0.25, 2, 0),
         {"Счетчик", "3ф 3п", "Реактивная", "57.7", "1.0", "2.0", "0.25", false, "кВар*час/имп",
          ""}},
        {"converter",
         tip(2, 3, 1, 57.7, 5, 7.5, 0, 0, 3),
         {"Преобразователь", "3ф 4п", "Активная", "57.7", "5.0", "7.5", "0", true, "об/кВт*час",
          "(4 до 20) мА"}},
        {"no energy kind shows the reactive selector",
         tip(1, 0, 0, 0, 0, 0, 0, 7, 0),
         {"Счетчик", "", "", "0.0", "0.0", "0.0", "0", false, "Вар*час/имп", ""}},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TypeParameterTexts t = TypeParameters(c.tip);
        const TypeParameterTexts& e = c.expected;
        EXPECT_EQ(t.Instrument, e.Instrument);
        EXPECT_EQ(t.Phase, e.Phase);
        EXPECT_EQ(t.Energy, e.Energy);
        EXPECT_EQ(t.Unom, e.Unom);
        EXPECT_EQ(t.Inom, e.Inom);
        EXPECT_EQ(t.Imax, e.Imax);
        EXPECT_EQ(t.ReductRate, e.ReductRate);
        EXPECT_EQ(t.ActiveUnitSelector, e.ActiveUnitSelector);
        EXPECT_EQ(t.ReductRateUnit, e.ReductRateUnit);
        EXPECT_EQ(t.Diapason, e.Diapason);
    }
}

TEST(PointTexts, KindsAndLoadCharacters) {
    // The known modes have a gap: 4 has no text although 5 has one, so checking the upper limit
    // alone would not be enough.
    const std::pair<int, const char*> kinds[] = {{0, "п"}, {1, "ч"},     {2, "с"}, {3, "су"},
                                                 {4, ""},  {5, "прогр"}, {6, ""},  {-1, ""}};
    for (const auto& [mode, text] : kinds)
        EXPECT_EQ(PointKindText(mode), QString::fromUtf8(text)) << mode;
    // Unlike the type codes, 0 has a text of its own here, the asterisk.
    const std::pair<int, const char*> characters[] = {{0, "*"}, {1, "L"}, {2, "C"}, {3, ""}};
    for (const auto& [lc, text] : characters)
        EXPECT_EQ(LoadCharacterText(lc), QString::fromUtf8(text)) << lc;
}

} // namespace
} // namespace provixm::data
