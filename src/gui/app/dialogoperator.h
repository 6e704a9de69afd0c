#pragma once

#include "core/session/operatorinterface.h"

#include <QMessageBox>
#include <QPointer>
#include <functional>

class QWidget;

namespace provixm::gui {

// The operator interface of the program: modal message boxes with the system's texts, captions
// and icons, owned by the main window once it exists, and the readings dialog.
class DialogOperator : public session::OperatorInterface {
public:
    using ReadingsDialog = std::function<std::array<double, 3>(const session::ReadingsRequest&)>;

    explicit DialogOperator(ReadingsDialog readings = {});

    // The window the boxes are centred on; none: the boxes have no owner.
    void setOwner(QWidget* owner) { owner_ = owner; }
    QWidget* owner() const { return owner_; }
    void setReadingsDialog(ReadingsDialog readings) { readings_ = std::move(readings); }
    // The program is ending on a request from outside: nobody is there to answer, so no box is
    // shown any more; messages go to the error output and every question is answered no.
    void setUnattended() { unattended_ = true; }
    bool unattended() const { return unattended_; }

    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString& caption,
                     session::MessageIcon icon) override;
    bool askYesNo(const QString& text, const QString& caption, session::MessageIcon icon) override;
    std::optional<std::array<double, 3>>
    askReadings(const session::ReadingsRequest& request) override;
    std::optional<QString> askText(const QString& text, const QString& caption) override;

    static QMessageBox::Icon boxIcon(session::MessageIcon icon);

private:
    QPointer<QWidget> owner_;
    ReadingsDialog readings_;
    bool unattended_ = false;
};

} // namespace provixm::gui
