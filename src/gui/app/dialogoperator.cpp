/*
 * Puts the core's messages and questions to the operator in modal dialogs and hands back the
 * answers. Each dialog runs its own event loop in exec, so the caller waits while timers and other
 * events go on. Once the unattended flag is set, each method returns at once without opening
 * anything.
 */
#include "gui/app/dialogoperator.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QTextStream>
#include <QWidget>

namespace provixm::gui {

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes the line.
void ToErrorOutput(const QString& text) {
    QTextStream(stderr) << "provixm: " << text << "\n";
}

} // namespace

DialogOperator::DialogOperator(ReadingsDialog readings) : readings_(std::move(readings)) {}

QMessageBox::Icon DialogOperator::boxIcon(session::MessageIcon icon) {
    switch (icon) {
    case session::MessageIcon::Information:
        return QMessageBox::Information;
    case session::MessageIcon::Question:
        return QMessageBox::Question;
    case session::MessageIcon::Warning:
        return QMessageBox::Warning;
    case session::MessageIcon::Error:
        return QMessageBox::Critical;
    // None, like a value outside the enumeration, ends at NoIcon below.
    case session::MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

void DialogOperator::showMessage(const QString& text, const QString& caption,
                                 session::MessageIcon icon) {
    // Only the text is written; the caption and icon are dropped.
    if (unattended_)
        return ToErrorOutput(text);
    // owner_ is a QPointer, so it becomes null when the window is destroyed, and the box then
    // opens without an owner.
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner_);
    box.setObjectName(QStringLiteral("OperatorMessage"));
    box.exec();
}

bool DialogOperator::askYesNo(const QString& text, const QString& caption,
                              session::MessageIcon icon) {
    if (unattended_)
        return false;
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Yes | QMessageBox::No, owner_);
    box.setObjectName(QStringLiteral("OperatorQuestion"));
    // The operator's desktop speaks Russian, whatever translations Qt finds.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // Enter answers yes. Esc counts as No, the only button with the reject meaning.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

// No value means cancelled or unattended, while an empty string means the operator confirmed an
// empty field; callers have to tell the two apart.
std::optional<QString> DialogOperator::askText(const QString& text, const QString& caption) {
    if (unattended_)
        return std::nullopt;
    QInputDialog dialog(owner_);
    dialog.setObjectName(QStringLiteral("OperatorText"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(text);
    dialog.setOkButtonText(QStringLiteral("ОК"));
    dialog.setCancelButtonText(QStringLiteral("Отмена"));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<std::array<double, 3>>
DialogOperator::askReadings(const session::ReadingsRequest& request) {
    // The dialog cannot be left without readings; without one nobody has entered any.
    if (!readings_ || unattended_)
        return std::nullopt;
    return readings_(request);
}

} // namespace provixm::gui
