/*
 * Mirrors the eleven series of the session's `Chart1` as Qt Charts lines and keeps both axes
 * fitted around the points of the active ones. The session owns the data and the choices: user
 * clicks are passed to it, and its signals bring points, clearing, activity and choices back to
 * the widgets. A new point goes through `PointAdded` to its line and through `Extend` to the axes,
 * while `Reload` and `FitAxes` rebuild a line and the extent from the session's data. While the
 * widget is hidden, points only mark their series stale, and `showEvent` catches up.
 */
#include "gui/widgets/resultchart.h"

#include "core/data/chartsettings.h"
#include "core/session/session.h"
#include "gui/widgets/errorcurveview.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <utility>

namespace provixm::gui {

namespace {

QColor ToColor(session::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// Pointer circles of the channel lines, about 3 pixels each way from the point.
constexpr qreal kPointerSize = 4;

// The step of 1, 2 or 5 times a power of ten nearest above `raw`.
double NiceStep(double raw) {
    // Zero, negative and NaN input ends here, since the logarithm below needs a positive number.
    // `ApplyRanges` passes zero when all points share one x.
    if (!(raw > 0))
        return 1;
    // For 0.25 the magnitude is 0.1 and the norm 2.5, which rounds up to 5 and gives a step of
    // 0.5; a norm above 5 moves on to the next power of ten.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    return (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
}

// Whole steps around [min, max], with room for the pointer circles at the ends.
std::pair<double, double> Around(double min, double max, double step) {
    // With step 1, the span 0.3..9.5 becomes 0..10, while 0..10 becomes -1..11, because an end
    // closer than a tenth of a step to its grid line gets one step more.
    double low = std::floor(min / step) * step;
    double high = std::ceil(max / step) * step;
    if (min - low < step * 0.1)
        low -= step;
    if (high - max < step * 0.1)
        high += step;
    return {low, high};
}

// Grid lines and labels on whole steps. An axis left as it is costs nothing: any change makes
// Qt Charts lay out the axis and a label item per tick again. A coarser step goes in before the
// range and a finer one after it, so that the state between the two never holds more ticks than
// the new axis (a range ten times wider under the old step made hundreds of labels at once).
void SetAxis(QValueAxis* axis, std::pair<double, double> range, double step) {
    // Dynamic ticks are counted from the anchor, so an anchor of 0 puts them on whole multiples of
    // the step.
    if (axis->tickAnchor() != 0)
        axis->setTickAnchor(0);
    const bool coarser = step > axis->tickInterval();
    if (coarser)
        axis->setTickInterval(step);
    if (axis->min() != range.first || axis->max() != range.second)
        axis->setRange(range.first, range.second);
    if (!coarser && axis->tickInterval() != step)
        axis->setTickInterval(step);
}

// `MakeSaveDialog` compares the selected filter with these texts to choose the suffix, so the
// dialog has to be given the same constants.
const QString kBitmapFilter = QStringLiteral("*.bmp (*.bmp)");
const QString kPngFilter = QStringLiteral("*.png (*.png)");

} // namespace

ResultChart::ResultChart(session::Session& session, data::SettingsAccessor& settings,
                         QWidget* parent)
    : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("ResultChart"));
    // `BuildChart` comes first because it creates `view_` and the lines; `BuildPanel` further down
    // creates the boxes and the button group that the connections need.
    BuildChart();
    curveView_ = new ErrorCurveView(session_, this);
    views_ = new QStackedWidget(this);
    views_->addWidget(view_);
    views_->addWidget(curveView_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(BuildPanel());
    layout->addWidget(views_, 1);
    connect(errorCurveBox_, &QCheckBox::toggled, views_, [this](bool curve) {
        // The two pages have different pointer types, so one is cast to `QWidget*` to give the
        // conditional expression a common type.
        views_->setCurrentWidget(curve ? static_cast<QWidget*>(curveView_) : view_);
    });

    // The lambdas below capture references to objects of the session, not to locals, so they stay
    // valid after the constructor returns. The session has to outlive this widget.
    session::Chart& chart = session_.Chart1;
    for (int c = 1; c <= 3; ++c) {
        session::ControlState& state = chart.CBChan(c);
        QCheckBox* box = channelBoxes_[c - 1];
        // `clicked` comes from the user and not from `setChecked`, so a state sent back by the
        // session through `checkedChanged` does not return to it as a new choice.
        connect(box, &QCheckBox::clicked, this, [&chart, &state](bool checked) {
            state.SetChecked(checked);
            chart.ApplyChartMode();
        });
        connect(&state, &session::ControlState::checkedChanged, box, &QCheckBox::setChecked);
    }
    connect(toleranceBox_, &QCheckBox::clicked, this, [&chart](bool checked) {
        chart.CBDopusk.SetChecked(checked);
        chart.CBDopuskClick();
    });
    connect(&chart.CBDopusk, &session::ControlState::checkedChanged, toleranceBox_,
            &QCheckBox::setChecked);
    // The id is the button's index 0..2 given in `BuildPanel`, and it is handed to the session as
    // the chart mode.
    connect(chartModeChoice_, &QButtonGroup::idClicked, this,
            [&chart](int id) { chart.ChooseChartMode(id); });
    connect(&chart, &session::Chart::modeApplied, this, &ResultChart::ShowChoices);

    for (int n = 1; n <= 11; ++n) {
        session::ChartSeries& series = chart.Series(n);
        connect(&series, &session::ChartSeries::pointAdded, this,
                [this, n](int index) { PointAdded(n, index); });
        connect(&series, &session::ChartSeries::cleared, this, [this, n] { Reload(n); });
        // A switched-off line keeps its points and is only hidden. The axes are fitted again
        // because its points now enter or leave the extent.
        connect(&series, &session::ChartSeries::activeChanged, this, [this, n](bool active) {
            lines_[n - 1]->setVisible(active);
            FitAxes();
        });
        // Takes over the points the series already holds, as `pointAdded` reports later ones only.
        Reload(n);
    }
    // Restored after the connections are made, so that series switched on or off by it reach their
    // lines. `ShowChoices` then sets the boxes directly, whether or not a signal did so before.
    chart.RestoreChoices(data::ChartSettings::Load(settings));
    ShowChoices();
}

// Creates the controls and stores those that the constructor connects afterwards, so it has to run
// before the connections. The caller places the returned panel in the layout.
QWidget* ResultChart::BuildPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel4"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* channels = new QGroupBox(QStringLiteral("Активные каналы"), panel);
    channels->setObjectName(QStringLiteral("GBChannels"));
    auto* channelLayout = new QVBoxLayout(channels);
    for (int c = 1; c <= 3; ++c) {
        auto* box = new QCheckBox(QStringLiteral("Канал %1").arg(c), channels);
        box->setObjectName(QStringLiteral("CBChan%1").arg(c));
        // Both text roles are set, so that the caption takes the channel's colour whichever of
        // them the style draws it with.
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, ToColor(session::ChannelColour(c)));
        palette.setColor(QPalette::ButtonText, ToColor(session::ChannelColour(c)));
        box->setPalette(palette);
        channelLayout->addWidget(box);
        channelBoxes_[c - 1] = box;
    }
    layout->addWidget(channels);

    auto* data = new QGroupBox(QStringLiteral("Данные"), panel);
    data->setObjectName(QStringLiteral("RGChartMode"));
    auto* dataLayout = new QVBoxLayout(data);
    chartModeChoice_ = new QButtonGroup(data);
    const QString items[] = {QStringLiteral("Результат"), QStringLiteral("Среднее"),
                             QStringLiteral("СКО")};
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(items[i], data);
        item->setObjectName(QStringLiteral("RGChartMode%1").arg(i));
        // The id has to agree with the session's `RGChartMode`, by which `ShowChoices` finds the
        // button again.
        chartModeChoice_->addButton(item, i);
        dataLayout->addWidget(item);
    }
    layout->addWidget(data);

    toleranceBox_ = new QCheckBox(QStringLiteral("Допуск"), panel);
    toleranceBox_->setObjectName(QStringLiteral("CBDopusk"));
    layout->addWidget(toleranceBox_);

    errorCurveBox_ = new QCheckBox(QStringLiteral("Кривая погрешности"), panel);
    errorCurveBox_->setObjectName(QStringLiteral("CBErrorCurve"));
    layout->addWidget(errorCurveBox_);

    auto* save = new QPushButton(QStringLiteral("Сохранить"), panel);
    save->setObjectName(QStringLiteral("SpeedButton1"));
    connect(save, &QPushButton::clicked, this, &ResultChart::SpeedButton1Click);
    layout->addWidget(save);
    layout->addStretch(1);
    // Wide enough for the longest caption in the current font, but at least 120 pixels; all
    // further width goes to the chart.
    panel->setFixedWidth(std::max(panel->sizeHint().width(), 120));
    return panel;
}

// Builds axes, lines and view in the order Qt Charts needs: an axis and a series must both belong
// to the chart before they can be attached to each other.
void ResultChart::BuildChart() {
    chart_ = new QChart;
    chart_->setObjectName(QStringLiteral("Chart1"));
    chart_->setTitle(QStringLiteral("Результат измерения"));
    chart_->legend()->hide();
    chart_->setBackgroundBrush(Qt::white);
    chart_->setBackgroundRoundness(0);
    chart_->setPlotAreaBackgroundBrush(Qt::white);
    chart_->setPlotAreaBackgroundVisible(true);
    chart_->setMargins(QMargins(5, 5, 5, 5));
    chart_->setAnimationOptions(QChart::NoAnimation);

    axisX_ = new QValueAxis(chart_);
    axisY_ = new QValueAxis(chart_);
    for (QValueAxis* axis : {axisX_, axisY_}) {
        // The tick interval and anchor set by `SetAxis` take effect only with dynamic ticks.
        axis->setTickType(QValueAxis::TicksDynamic);
        axis->setLabelFormat(QStringLiteral("%g"));
        axis->setGridLineColor(QColor(0xD8, 0xD8, 0xD8));
    }
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);

    for (int n = 1; n <= 11; ++n) {
        auto* line = new QLineSeries(chart_);
        line->setObjectName(QStringLiteral("Series%1").arg(n));
        QPen pen(ToColor(session::Chart::SeriesColour(n)));
        pen.setWidthF(1.5);
        line->setPen(pen);
        // The value lines carry pointer circles; the tolerance lines none.
        if (n <= 9) {
            line->setPointsVisible(true);
            line->setMarkerSize(kPointerSize);
        }
        chart_->addSeries(line);
        line->attachAxis(axisX_);
        line->attachAxis(axisY_);
        lines_[n - 1] = line;
    }

    // A resized plot has room for more or fewer circles, so the choice is made again for the lines
    // that carry them.
    connect(chart_, &QChart::plotAreaChanged, this, [this] {
        for (int n = 1; n <= 9; ++n)
            ShowPointers(n);
    });
    // The view takes ownership of the chart, which was created without a parent.
    view_ = new QChartView(chart_, this);
    view_->setObjectName(QStringLiteral("Chart1View"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMinimumSize(200, 150);
    // No bounds are known yet, so this sets the default axes of an empty chart.
    ApplyRanges();
}

// Copies the session's choices into the controls. `setChecked` does not emit `clicked`, so nothing
// is sent back to the session.
void ResultChart::ShowChoices() {
    session::Chart& chart = session_.Chart1;
    for (int c = 1; c <= 3; ++c)
        channelBoxes_[c - 1]->setChecked(chart.CBChan(c).Checked());
    toleranceBox_->setChecked(chart.CBDopusk.Checked());
    // `button` returns null for an id that no button has; the radio buttons then stay as they are.
    if (QAbstractButton* item = chartModeChoice_->button(chart.RGChartMode))
        item->setChecked(true);
}

// Appends one point without rebuilding the line. Once a series is stale it stays so until
// `Reload`, because appending after skipped points would leave a gap and shift the indices. With
// the error curve in front this widget still counts as visible, and the lines keep growing.
void ResultChart::PointAdded(int number, int index) {
    // A hidden chart only notes the change: the line is taken over whole when the page is
    // shown, so values arriving while another page is in sight cost no chart layout.
    if (!isVisible() || stale_[number - 1]) {
        stale_[number - 1] = true;
        return;
    }
    const session::ChartSeries& series = session_.Chart1.Series(number);
    const session::ChartSeries::Point& p = series.Points().at(index);
    QLineSeries* line = lines_[number - 1];
    line->append(p.x, p.y);
    // Only a colour that differs from the series' own is stored, under the index of the point just
    // appended.
    if (p.colour != session::Chart::SeriesColour(number))
        line->setPointConfiguration(line->count() - 1, QXYSeries::PointConfiguration::Color,
                                    ToColor(p.colour));
    // A point of an inactive series joins its line but must not widen the axes; `FitAxes` counts
    // it once the series becomes active.
    if (series.Active())
        Extend(p.x, p.y);
    ShowPointers(number);
}

void ResultChart::ShowPointers(int number) {
    // Pointer circles closer than their own size merge into a band that hides the line and
    // costs a circle per value on every repaint: a dense line is drawn without them.
    if (number > 9)
        return;
    QLineSeries* line = lines_[number - 1];
    // A circle is given twice its size: a plot 800 pixels wide has room for 100 points, and the
    // 101st switches the circles off. The lower limit of 50 also covers a plot that has no width
    // yet.
    const qreal room = chart_->plotArea().width() / kPointerSize / 2;
    const bool visible = line->count() <= std::max<qreal>(room, 50);
    if (line->pointsVisible() != visible)
        line->setPointsVisible(visible);
}

// Rebuilds just the series that received points while hidden; showing the page again without new
// points costs no reload.
void ResultChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    for (int n = 1; n <= 11; ++n)
        if (stale_[n - 1])
            Reload(n);
}

// Replaces a line by the session's current points, also when there are none, and so serves first
// loading, clearing and catching up alike.
void ResultChart::Reload(int number) {
    stale_[number - 1] = false;
    const session::ChartSeries& series = session_.Chart1.Series(number);
    QLineSeries* line = lines_[number - 1];
    QList<QPointF> points;
    points.reserve(series.Count());
    for (const session::ChartSeries::Point& p : series.Points())
        points.append(QPointF(p.x, p.y));
    // Point colours are kept by index, so old ones would pass to the new points at the same
    // places.
    line->clearPointsConfiguration();
    // One replacement notifies the chart once, where appending would do so for each point.
    line->replace(points);
    for (int i = 0; i < series.Count(); ++i)
        if (series.Points()[i].colour != session::Chart::SeriesColour(number))
            line->setPointConfiguration(i, QXYSeries::PointConfiguration::Color,
                                        ToColor(series.Points()[i].colour));
    line->setVisible(series.Active());
    ShowPointers(number);
    FitAxes();
}

// Computes the extent anew from the session's points, not from the lines, so stale lines do not
// matter. This is the way the extent can shrink; it walks through every active point, which is why
// a single new point uses `Extend`.
void ResultChart::FitAxes() {
    haveBounds_ = false;
    const session::Chart& chart = session_.Chart1;
    for (int n = 1; n <= 11; ++n) {
        const session::ChartSeries& series = chart.Series(n);
        if (!series.Active())
            continue;
        for (const session::ChartSeries::Point& p : series.Points()) {
            // The first point found sets all four bounds; starting from zero would pull the origin
            // into the extent.
            if (!haveBounds_) {
                minX_ = maxX_ = p.x;
                minY_ = maxY_ = p.y;
                haveBounds_ = true;
            }
            minX_ = std::min(minX_, p.x);
            maxX_ = std::max(maxX_, p.x);
            minY_ = std::min(minY_, p.y);
            maxY_ = std::max(maxY_, p.y);
        }
    }
    ApplyRanges();
}

// Widens the extent by one point, and leaves the axes untouched when the point already lies
// inside.
void ResultChart::Extend(double x, double y) {
    if (haveBounds_ && x >= minX_ && x <= maxX_ && y >= minY_ && y <= maxY_)
        return;
    if (!haveBounds_) {
        minX_ = maxX_ = x;
        minY_ = maxY_ = y;
        haveBounds_ = true;
    }
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
    ApplyRanges();
}

// Turns the extent into axis ranges. For y from -1 to 2 the raw step 0.375 becomes 0.5, and the
// axis runs from -1.5 to 2.5 because both ends lie on grid lines.
void ResultChart::ApplyRanges() {
    if (!haveBounds_) {
        SetAxis(axisX_, {0, 10}, 1);
        SetAxis(axisY_, {-1, 1}, 0.5);
        return;
    }
    // A single value still gets a span around it.
    const double spanY = maxY_ > minY_ ? maxY_ - minY_ : std::max(std::abs(maxY_), 1.0);
    // A lone value of 50 counts as a span of 50: the raw step 6.25 becomes 10 and the axis runs
    // from 40 to 60.
    const double stepY = NiceStep(spanY / 8);
    const double stepX = std::max(1.0, NiceStep((maxX_ - minX_) / 10));
    // The value numbers grow by one with each value: the axis grows five steps at a time, so
    // that most values leave the axes as they are.
    std::pair<double, double> rangeX = Around(minX_, maxX_, stepX);
    // The values are numbered from the start: the axis begins there, not a step before.
    if (minX_ >= 0)
        rangeX.first = std::max(rangeX.first, 0.0);
    // With values 1..23 the step is 5 and the axis ends at 25. Value 24 changes nothing; value 25
    // touches the end, the range grows to 30, and rounding up to a multiple of 25 gives 50.
    rangeX.second = std::ceil(rangeX.second / (5 * stepX)) * 5 * stepX;
    SetAxis(axisX_, rangeX, stepX);
    SetAxis(axisY_, Around(minY_, maxY_, stepY), stepY);
}

bool ResultChart::CurveShown() const {
    return views_->currentWidget() == curveView_;
}

QImage ResultChart::Picture() const {
    if (CurveShown())
        return curveView_->Picture().convertToFormat(QImage::Format_RGB32);
    // Rendering draws the chart's scene into the image and does not copy the screen, so windows
    // lying over the chart do not show. A view without size gives a null image, which `SaveTo`
    // refuses.
    QImage picture(view_->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    view_->render(&painter);
    return picture;
}

bool ResultChart::SaveTo(const QString& fileName) const {
    // The suffix decides regardless of case, so "a.PNG" is a PNG; a name with another suffix or
    // none gets bitmap data.
    const bool png =
        QFileInfo(fileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    const QImage picture = Picture();
    return !picture.isNull() && picture.save(fileName, png ? "PNG" : "BMP");
}

// The dialog is a child of this widget, but the caller should delete it after use, or one more
// stays behind with each call.
QFileDialog* ResultChart::MakeSaveDialog() {
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("SaveDialog1"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({kBitmapFilter, kPngFilter});
    dialog->selectNameFilter(kBitmapFilter);
    dialog->setDefaultSuffix(QStringLiteral("bmp"));
    // The default suffix is added to names typed without one, so it has to follow the chosen
    // filter.
    connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString& filter) {
        dialog->setDefaultSuffix(filter == kPngFilter ? QStringLiteral("png")
                                                      : QStringLiteral("bmp"));
    });
    return dialog;
}

void ResultChart::SpeedButton1Click() {
    QFileDialog* dialog = MakeSaveDialog();
    // The dialog must survive closing, as the selected file is read after `exec` returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool accepted = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString fileName = accepted ? dialog->selectedFiles().constFirst() : QString();
    dialog->deleteLater();
    // Cancelling is no failure, so the message appears only when a name was chosen and writing it
    // failed.
    if (accepted && !SaveTo(fileName))
        session_.ui().showError(QStringLiteral("Не удалось записать файл \"%1\"").arg(fileName),
                                QStringLiteral("Ошибка"));
}

} // namespace provixm::gui
