/*
 * Holds the points of one chart line apart from its visibility, and reports changes to either by
 * signal. Hiding a series keeps its points, and points can be added while it is hidden.
 */
#pragma once

#include "core/session/rgb.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace provixm::session {

// One line series of the result chart (Series1..Series11): its points and whether it is shown.
class ChartSeries : public QObject {
    Q_OBJECT
public:
    struct Point {
        double x = 0;
        double y = 0;
        Rgb colour;

        bool operator==(const Point&) const = default;
    };

    explicit ChartSeries(const QString& name, QObject* parent = nullptr) : QObject(parent) {
        setObjectName(name);
    }

    const QVector<Point>& Points() const { return points_; }
    int Count() const { return int(points_.size()); }
    bool Active() const { return active_; }

    void Add(double x, double y, Rgb colour) {
        points_.append({x, y, colour});
        // Emitted after the append, so the index, 0 for the first point, can already be read
        // through Points().
        emit pointAdded(int(points_.size()) - 1);
    }
    void Clear() {
        points_.clear();
        // Sent even when the series was already empty, unlike activeChanged, which needs a real
        // change.
        emit cleared();
    }
    void SetActive(bool active) {
        if (active_ == active)
            return;
        active_ = active;
        emit activeChanged(active);
    }

signals:
    void pointAdded(int index);
    void cleared();
    void activeChanged(bool active);

private:
    QVector<Point> points_;
    bool active_ = true;
};

} // namespace provixm::session
