#pragma once

#include <QString>
#include <array>
#include <optional>

namespace provixm::session {

// What the readings dialog shows: the moment line ("перед началом теста" or "после окончания
// теста"), the tariff line of the current point and the readings its editors start with.
struct ReadingsRequest {
    QString Moment;
    QString Tariff;
    // The readings last entered (0 before any).
    std::array<double, 3> Previous{};
    // What the editors open with; none: they open empty, so that "Далее" pressed twice cannot
    // record old readings as new ones. Only the readings after the last test are offered, as
    // the readings before the next one.
    std::optional<std::array<double, 3>> Shown;
    // Asking for the readings after the test: those entered before it, and the places in use,
    // whose registers must have counted the energy output.
    std::optional<std::array<double, 3>> Before;
    std::array<bool, 3> Places{};
};

// The message of "Далее" when an editor holds no number; the dialog stays open.
inline const QString InvalidReadingsText = QStringLiteral("Введены недопустимые значения!");

// The tariff line of the dialog for the point's PTarif.
QString TariffCaption(const QString& tarif);

// An editor's text for a reading (display format "0.00").
QString ReadingText(double reading);

// "Далее": the editors' texts of channels 1..3 as readings in kWh; no value when any of them is
// empty or holds no number within the editors' range 0 to 999999.99.
std::optional<std::array<double, 3>> AcceptMeterReadings(const std::array<QString, 3>& texts);

// The first place in use (1..3) whose register reads after the test no more than it read
// before it: it counted no energy, so its readings are mistyped or repeated. None when every
// place in use counted, or when this is not the request after a test.
std::optional<int> PlaceWithoutEnergy(const ReadingsRequest& request,
                                      const std::array<double, 3>& readings);
// The message for such a place; the dialog stays open.
QString NoEnergyText(int place);

} // namespace provixm::session
