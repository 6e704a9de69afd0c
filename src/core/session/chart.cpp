/*
 * Turns the operator's choices into the active flags of the chart's series. Choices are written to
 * the boxes first and reach the series only through ApplyChartMode, which ends by announcing the
 * new state.
 */
#include "chart.h"

#include <algorithm>

namespace provixm::session {

Chart::Chart(QObject* parent) : QObject(parent) {
    setObjectName("Chart1");
    for (int i = 0; i < 11; ++i)
        series_[i] = std::make_unique<ChartSeries>(QString("Series%1").arg(i + 1));
}

void Chart::ApplyChartMode() {
    for (int c = 1; c <= 3; ++c) {
        const bool ticked = CBChan(c).Checked();
        // At most one of a channel's three series stays active; channel 2 with mode 1 shows
        // Series5 (3 * 1 + 1 + 1).
        for (int data = 0; data < 3; ++data)
            ChannelSeries(c, data).SetActive(ticked && data == RGChartMode);
    }
    // The tolerance lines are set before the signal, so listeners find all eleven series current.
    CBDopuskClick();
    emit modeApplied();
}

void Chart::CBDopuskClick() {
    Series(10).SetActive(CBDopusk.Checked());
    Series(11).SetActive(CBDopusk.Checked());
}

void Chart::RestoreChoices(const data::ChartSettings& stored) {
    for (int c = 1; c <= 3; ++c)
        CBChan(c).SetChecked(stored.ch[c - 1]);
    // A stored 7 becomes 2 and a stored -1 becomes 0; an unclamped value would match no series and
    // leave every channel hidden.
    RGChartMode = std::clamp(stored.Data, 0, 2);
    CBDopusk.SetChecked(stored.Dopusk);
    ApplyChartMode();
}

void Chart::TickPlacesIfNone(const std::array<bool, 3>& places) {
    if (CBChan1.Checked() || CBChan2.Checked() || CBChan3.Checked())
        return;
    for (int c = 1; c <= 3; ++c)
        CBChan(c).SetChecked(places[c - 1]);
    ApplyChartMode();
}

data::ChartSettings Chart::Choices() const {
    data::ChartSettings c;
    c.ch = {CBChan1.Checked(), CBChan2.Checked(), CBChan3.Checked()};
    c.Data = RGChartMode;
    c.Dopusk = CBDopusk.Checked();
    return c;
}

void Chart::ClearSeries() {
    for (auto& s : series_)
        s->Clear();
}

} // namespace provixm::session
