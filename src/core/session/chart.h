#pragma once

#include "core/data/chartsettings.h"
#include "core/session/chartseries.h"
#include "core/session/controlstate.h"

#include <QObject>
#include <array>
#include <memory>

namespace provixm::session {

// The result chart of manual mode: eleven series (value, mean and deviation of channels 1..3,
// then the upper and lower tolerance lines) and the choices that decide which are shown.
class Chart : public QObject {
    Q_OBJECT
public:
    explicit Chart(QObject* parent = nullptr);

    // Series1..Series11 by number.
    ChartSeries& Series(int number) { return *series_.at(number - 1); }
    const ChartSeries& Series(int number) const { return *series_.at(number - 1); }
    // The value, mean or deviation series (data 0, 1, 2) of channel 1..3.
    ChartSeries& ChannelSeries(int channel, int data) {
        return Series(3 * (channel - 1) + data + 1);
    }

    // The colour of Series1..Series11: the channel's colour, red for the tolerance lines.
    static Rgb SeriesColour(int number) {
        return number > 9 ? kRed : ChannelColour((number - 1) / 3 + 1);
    }

    // The channel boxes "Канал 1".."Канал 3" and the tolerance box "Допуск".
    ControlState CBChan1{"CBChan1"};
    ControlState CBChan2{"CBChan2"};
    ControlState CBChan3{"CBChan3"};
    ControlState CBDopusk{"CBDopusk"};
    ControlState& CBChan(int channel) {
        return channel == 1 ? CBChan1 : channel == 2 ? CBChan2 : CBChan3;
    }

    // "Данные": 0 value, 1 mean, 2 deviation.
    int RGChartMode = 0;

    // Shows the series of the chosen data for the ticked channels, hides the unticked
    // channels' series, and the tolerance lines as "Допуск" says.
    void ApplyChartMode();
    // The tolerance lines follow "Допуск".
    void CBDopuskClick();
    // Empties all eleven series.
    void ClearSeries();

    // The stored choices taken into the boxes and "Данные" (a choice beyond the three items
    // takes the nearest one), then applied.
    void RestoreChoices(const data::ChartSettings& stored);
    // A chart with no channel ticked shows nothing: the places in use are ticked and applied.
    // Ticked boxes are the operator's choice and stay as they are.
    void TickPlacesIfNone(const std::array<bool, 3>& places);
    // The boxes and "Данные" as they are to be stored.
    data::ChartSettings Choices() const;

signals:
    // ApplyChartMode ran: the shown series and the choices that decided them are current.
    void modeApplied();

private:
    std::array<std::unique_ptr<ChartSeries>, 11> series_;
};

} // namespace provixm::session
