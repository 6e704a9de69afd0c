#pragma once

#include "core/session/meterreadings.h"

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::gui {

// "Ввод показаний": the meters' register readings in kWh before or after a counting device
// test. "Далее" is the only way out; it closes only when the three editors hold readings.
class TFInput : public QDialog {
    Q_OBJECT
public:
    // The operator interface tells "Введены недопустимые значения!".
    explicit TFInput(session::OperatorInterface& ui, QWidget* parent = nullptr);

    // Shows the request's texts and readings.
    void Prepare(const session::ReadingsRequest& request);
    // The readings taken by "Далее" (channels 1..3).
    const std::array<double, 3>& Readings() const { return readings_; }
    // Prepares, shows modally and returns the readings.
    std::array<double, 3> Ask(const session::ReadingsRequest& request);

    // Neither Escape nor the window frame closes the dialog.
    void reject() override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Button1Click();

    session::OperatorInterface& ui_;
    QLabel* momentLabel_ = nullptr;
    QLabel* tariffLabel_ = nullptr;
    std::array<QLineEdit*, 3> num_{};
    session::ReadingsRequest request_;
    std::array<double, 3> readings_{};
    bool accepting_ = false;
};

} // namespace provixm::gui
