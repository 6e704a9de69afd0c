#pragma once

#include <QWidget>
#include <array>

class QButtonGroup;
class QCheckBox;
class QFileDialog;
class QImage;
class QChart;
class QChartView;
class QLineSeries;
class QStackedWidget;
class QValueAxis;

namespace provixm::data {
class SettingsAccessor;
}
namespace provixm::session {
class ChartSeries;
class Session;
} // namespace provixm::session

namespace provixm::gui {

class ErrorCurveView;

// The page "Диаграма" of the test window: on the left Panel4 with the channel boxes
// "Активные каналы" in their channels' colours, the data choice "Данные", "Допуск" and
// "Сохранить"; on the right the chart "Результат измерения" with the core's eleven series.
// Every point the core adds is appended to its line; which lines are shown is the core's choice.
// The box "Кривая погрешности" puts the error curve of the running test in the chart's place.
class ResultChart : public QWidget {
    Q_OBJECT
public:
    // Made with the window: the chart's stored choices are taken from the settings.
    ResultChart(session::Session& session, data::SettingsAccessor& settings,
                QWidget* parent = nullptr);

    // Series1..Series11 as drawn.
    QLineSeries* Series(int number) const { return lines_.at(number - 1); }
    QChart* Chart() const { return chart_; }
    QChartView* View() const { return view_; }
    ErrorCurveView* CurveView() const { return curveView_; }
    // The error curve is shown instead of the chart.
    bool CurveShown() const;

    // The whole chart (or the error curve, when shown) drawn on white into a picture of its
    // width and height.
    QImage Picture() const;
    // Saves the picture under this name: PNG for a ".png" name, a Windows bitmap otherwise.
    // False when the file could not be written.
    bool SaveTo(const QString& fileName) const;
    // The save dialog of "Сохранить": bitmap by default, PNG offered, overwriting confirmed.
    QFileDialog* MakeSaveDialog();
    // "Сохранить": the operator picks a file name and the picture is saved; cancelling does
    // nothing.
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildPanel();
    void BuildChart();
    void ShowChoices();
    void PointAdded(int number, int index);
    void Reload(int number);
    void ShowPointers(int number);
    // Axis ranges over the points of the shown series.
    void FitAxes();
    void Extend(double x, double y);
    void ApplyRanges();

    session::Session& session_;
    std::array<QLineSeries*, 11> lines_{};
    // Series whose points arrived while the chart was hidden: taken over when it is shown.
    std::array<bool, 11> stale_{};
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    ErrorCurveView* curveView_ = nullptr;
    QStackedWidget* views_ = nullptr;
    QCheckBox* errorCurveBox_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    std::array<QCheckBox*, 3> channelBoxes_{};
    QCheckBox* toleranceBox_ = nullptr;
    QButtonGroup* chartModeChoice_ = nullptr;
    // Extent of the shown points; empty while no shown series has a point.
    bool haveBounds_ = false;
    double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

} // namespace provixm::gui
