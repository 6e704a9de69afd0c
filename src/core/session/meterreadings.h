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
    std::array<double, 3> Previous{};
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

} // namespace provixm::session
