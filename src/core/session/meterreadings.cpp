/*
 * Converts register readings between numbers and dialog text and checks them. Text is parsed and
 * range-checked first; the resulting numbers can then be compared with the readings from before
 * the test.
 */
#include "core/session/meterreadings.h"

#include <QLocale>
#include <cmath>

namespace provixm::session {

namespace {

constexpr double kMaxReading = 999999.99;

} // namespace

QString TariffCaption(const QString& tarif) {
    return QStringLiteral("Тариф:   ") + tarif;
}

QString ReadingText(double reading) {
    // The C locale writes a decimal point whatever the system language, matching the parser in
    // AcceptMeterReadings.
    return QLocale::c().toString(reading, 'f', 2);
}

std::optional<std::array<double, 3>> AcceptMeterReadings(const std::array<QString, 3>& texts) {
    std::array<double, 3> readings{};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        bool ok = false;
        const double value = QLocale::c().toDouble(texts[i].trimmed(), &ok);
        // The finite check is needed for NaN, which compares false against both bounds and would
        // otherwise pass.
        if (!ok || !std::isfinite(value) || value < 0 || value > kMaxReading)
            return std::nullopt;
        readings[i] = value;
    }
    return readings;
}

std::optional<int> PlaceWithoutEnergy(const ReadingsRequest& request,
                                      const std::array<double, 3>& readings) {
    if (!request.Before)
        return std::nullopt;
    // Equal readings count as no energy: 100.00 before and after reports the place. Unused places
    // are skipped, and the lowest place number wins.
    for (int c = 0; c < 3; ++c)
        if (request.Places[c] && readings[c] <= (*request.Before)[c])
            return c + 1;
    return std::nullopt;
}

QString NoEnergyText(int place) {
    return QStringLiteral("Место %1: показания после теста не больше показаний перед тестом.\n"
                          "Счетчик не учел энергию. Введите показания его отсчетного устройства.")
        .arg(place);
}

} // namespace provixm::session
