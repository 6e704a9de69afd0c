#pragma once

#include "core/reports/errorcurve.h"

#include <QWidget>

class QComboBox;

namespace provixm::session {
class Session;
}

namespace provixm::gui {

// The view "Кривая погрешности" of the chart page: the error curve of one place of the running
// test, drawn by the protocol's own painter from the live results, with the place chosen above.
// It follows every result the core stores, while it is in sight.
class ErrorCurveView : public QWidget {
    Q_OBJECT
public:
    explicit ErrorCurveView(session::Session& session, QWidget* parent = nullptr);

    const reports::ErrorCurve& Curve() const { return curve_; }
    // The place shown, 1..3.
    int Place() const;
    // The curve as drawn, at the canvas's size.
    QImage Picture() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Builds the curve again now when in sight, else when next shown.
    void Refresh();
    void Rebuild();

    session::Session& session_;
    QComboBox* place_ = nullptr;
    QWidget* canvas_ = nullptr;
    reports::ErrorCurve curve_;
    bool stale_ = true;
};

} // namespace provixm::gui
