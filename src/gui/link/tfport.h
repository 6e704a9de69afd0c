#pragma once

#include "core/execution/portselection.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QLineEdit;
class QRadioButton;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

// "Выбор порта": the ports the system lists as the dialog opens, in two columns, a field for a
// device path the list lacks, and OK, which remembers the choice and reconnects the stand to it.
class TFPort : public QDialog {
    Q_OBJECT
public:
    // With the ports the system lists, read again each time the dialog opens.
    explicit TFPort(execution::StandController& stand, QWidget* parent = nullptr);
    // With the given listed ports (the fallback names when empty).
    TFPort(execution::StandController& stand, const QStringList& listed, QWidget* parent = nullptr);
    // With the ports a lister reads as the dialog opens.
    TFPort(execution::StandController& stand, execution::PortSelection::Lister lister,
           QWidget* parent = nullptr);

    // The port the main window opens when it is shown.
    QString PortName() const { return selection_.PortName(); }
    const execution::PortSelection& selection() const { return selection_; }

private:
    void build();
    // One radio button per listed port, in two columns filled top to bottom.
    void buildItems();
    // Shows the current port as chosen: its list item, or its device path.
    void showChoice();
    void BitBtnOKClick();

    execution::PortSelection selection_;
    QButtonGroup* portChoice_ = nullptr;
    QGridLayout* itemGrid_ = nullptr;
    QRadioButton* otherDeviceButton_ = nullptr;
    QLineEdit* devicePathEdit_ = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace provixm::gui
