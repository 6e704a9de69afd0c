#pragma once

#include <QObject>
#include <QString>

namespace provixm::session {

// The enabled and checked state of one action, button or check box of a window (AGo, AStop,
// RBMeasureCH, DBFictiveA, ...), named as the window names it.
class ControlState : public QObject {
    Q_OBJECT
public:
    explicit ControlState(const QString& name, bool enabled = true, QObject* parent = nullptr)
        : QObject(parent), enabled_(enabled) {
        setObjectName(name);
    }

    bool Enabled() const { return enabled_; }
    bool Checked() const { return checked_; }

    void SetEnabled(bool enabled) {
        if (enabled_ == enabled)
            return;
        enabled_ = enabled;
        emit enabledChanged(enabled);
    }
    void SetChecked(bool checked) {
        if (checked_ == checked)
            return;
        checked_ = checked;
        emit checkedChanged(checked);
    }

signals:
    void enabledChanged(bool enabled);
    void checkedChanged(bool checked);

private:
    bool enabled_;
    bool checked_ = false;
};

} // namespace provixm::session
