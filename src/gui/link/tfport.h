#pragma once

#include "execution/portselection.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QLineEdit;
class QRadioButton;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

// "Выбор порта": the ports listed at program start in two columns, a field for a device path the
// list lacks, and OK, which remembers the choice and reconnects the stand to it.
class TFPort : public QDialog {
    Q_OBJECT
public:
    // With the ports the system lists now.
    explicit TFPort(execution::StandController& stand, QWidget* parent = nullptr);
    // With the given listed ports (the fallback names when empty).
    TFPort(execution::StandController& stand, const QStringList& listed, QWidget* parent = nullptr);

    // The port the main window opens when it is shown.
    QString PortName() const { return selection_.PortName(); }
    const execution::PortSelection& Selection() const { return selection_; }

private:
    void build();
    // Shows the current port as chosen: its list item, or its device path.
    void showChoice();
    void BitBtnOKClick();

    execution::PortSelection selection_;
    QButtonGroup* RGPort_ = nullptr;
    QRadioButton* RBPortPath_ = nullptr;
    QLineEdit* EPortPath_ = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace provixm::gui
