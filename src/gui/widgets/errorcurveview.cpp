/*
 * Keeps an error curve in step with the session's results and shows it on a canvas. A newly chosen
 * place, a stored result or changed test points all call Refresh(), which rebuilds at once when
 * the view is visible and otherwise sets stale_ for showEvent() to act on. Rebuild() computes
 * curve_ from the session, and the canvas paints from that same object.
 */
#include "gui/widgets/errorcurveview.h"

#include "core/reports/errorcurvebuilder.h"
#include "core/session/session.h"
#include "reports_render/errorcurvepainter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace provixm::gui {

namespace {

// The canvas paints the view's curve; it has no state of its own.
class CurveCanvas : public QWidget {
public:
    CurveCanvas(const reports::ErrorCurve& curve, QWidget* parent)
        : QWidget(parent), curve_(curve) {
        setObjectName(QStringLiteral("ErrorCurveCanvas"));
        setMinimumSize(320, 200);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        reports_render::ErrorCurvePainter::Paint(painter, rect(), curve_);
    }

private:
    // Refers to the view's own curve_, so after Rebuild() assigns to it a repaint is enough.
    const reports::ErrorCurve& curve_;
};

} // namespace

ErrorCurveView::ErrorCurveView(session::Session& session, QWidget* parent)
    : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("ErrorCurveView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 0);
    auto* caption = new QLabel(QStringLiteral("Счетчик"), this);
    place_ = new QComboBox(this);
    place_->setObjectName(QStringLiteral("CBCurvePlace"));
    for (int c = 1; c <= 3; ++c)
        place_->addItem(QStringLiteral("Канал %1").arg(c), c);
    caption->setBuddy(place_);
    bar->addWidget(caption);
    bar->addWidget(place_);
    bar->addStretch(1);
    layout->addLayout(bar);
    canvas_ = new CurveCanvas(curve_, this);
    layout->addWidget(canvas_, 1);

    // Connected after the list is filled, since adding the first item already changes the current
    // index.
    connect(place_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(&session_, &session::Session::pointResultChanged, this, [this] { Refresh(); });
    connect(&session_.Points, &session::TestPoints::rowsChanged, this, [this] { Refresh(); });
}

int ErrorCurveView::Place() const {
    // The channel number is stored as item data, so it depends neither on the caption nor on the
    // position in the list.
    return place_->currentData().toInt();
}

void ErrorCurveView::Refresh() {
    // Results arriving while another page is in sight cost nothing until this one is shown.
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    Rebuild();
}

void ErrorCurveView::Rebuild() {
    stale_ = false;
    const auto base = reports::ErrorCurveBuilder::BaseFor(session_.Stend.Inom, session_.Stend.Imax);
    curve_ = reports::ErrorCurveBuilder::FromTest(session_.Points.Rows(), session_.PointResults,
                                                  Place(), base);
    // update() only requests a repaint, so several results in quick succession can share one.
    canvas_->update();
}

void ErrorCurveView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // stale_ starts as true, so the first showing builds the curve.
    if (stale_)
        Rebuild();
}

QImage ErrorCurveView::Picture() const {
    return reports_render::ErrorCurvePainter::Picture(curve_, canvas_->size());
}

} // namespace provixm::gui
