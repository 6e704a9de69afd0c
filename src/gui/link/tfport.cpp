/*
 * A dialog that offers the port selection's items as radio buttons, with a typed device path
 * beside them, and applies the choice on OK. The constructors differ only in where the selection
 * gets its ports, and share build(). A button's id is its index in selection_.Items(), so the
 * buttons must be rebuilt when that list changes; showEvent does this when List() returns true.
 */
#include "gui/link/tfport.h"

#include "core/execution/standcontroller.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace provixm::gui {

TFPort::TFPort(execution::StandController& stand, QWidget* parent)
    : QDialog(parent), selection_(stand) {
    build();
}

TFPort::TFPort(execution::StandController& stand, const QStringList& listed, QWidget* parent)
    : QDialog(parent), selection_(stand, listed) {
    build();
}

TFPort::TFPort(execution::StandController& stand, execution::PortSelection::Lister lister,
               QWidget* parent)
    : QDialog(parent), selection_(stand, std::move(lister)) {
    build();
}

void TFPort::build() {
    setObjectName(QStringLiteral("FPort"));
    setWindowTitle(QStringLiteral("Выбор порта"));

    auto* group = new QGroupBox(QStringLiteral("Доступные порты"), this);
    group->setObjectName(QStringLiteral("RGPort"));
    portChoice_ = new QButtonGroup(this);
    itemGrid_ = new QGridLayout;
    itemGrid_->setHorizontalSpacing(24);

    otherDeviceButton_ = new QRadioButton(QStringLiteral("Другое устройство:"), group);
    otherDeviceButton_->setObjectName(QStringLiteral("RBPortPath"));
    // The path's id stays clear of the items' ids, however many ports are listed later.
    portChoice_->addButton(otherDeviceButton_, -2);
    devicePathEdit_ = new QLineEdit(group);
    devicePathEdit_->setObjectName(QStringLiteral("EPortPath"));
    devicePathEdit_->setPlaceholderText(link::PortList::DevicePathExample());
    devicePathEdit_->setClearButtonEnabled(true);
    // Typing a path makes it the choice.
    connect(devicePathEdit_, &QLineEdit::textEdited, otherDeviceButton_,
            [this] { otherDeviceButton_->setChecked(true); });
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(otherDeviceButton_);
    pathRow->addWidget(devicePathEdit_, 1);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(itemGrid_);
    groupLayout->addSpacing(6);
    groupLayout->addLayout(pathRow);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    ok->setDefault(true);
    ok->setMinimumWidth(90);
    connect(ok, &QPushButton::clicked, this, &TFPort::BitBtnOKClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    buildItems();
}

void TFPort::buildItems() {
    // buttons() returns a copy of the list, so buttons can be removed inside the loop. Deleting a
    // button also takes it out of the grid layout.
    for (QAbstractButton* button : portChoice_->buttons())
        if (button != otherDeviceButton_) {
            portChoice_->removeButton(button);
            delete button;
        }
    auto* group = static_cast<QWidget*>(otherDeviceButton_->parent());
    const QStringList& items = selection_.Items();
    // Rounded up, so the first column gets the odd item: 5 items give 3 per column, and item 4
    // lands in row 1 of column 1. The lower bound keeps the divisor above zero.
    const int perColumn = std::max(1, int((items.size() + 1) / 2));
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), group);
        button->setObjectName(QStringLiteral("RGPortItem%1").arg(i));
        portChoice_->addButton(button, i);
        itemGrid_->addWidget(button, i % perColumn, i / perColumn);
    }
    // An empty third column takes the spare width, keeping both port columns to the left.
    itemGrid_->setColumnStretch(2, 1);
    // Worked out again for each list, so a longer one makes the dialog grow, with 328 by 275 as
    // the least size.
    setFixedSize(sizeHint().expandedTo(QSize(328, 275)));
    showChoice();
}

void TFPort::showChoice() {
    const link::PortList::Choice choice = selection_.Current();
    // An exclusive group unchecks its buttons only when it is not exclusive for a moment.
    portChoice_->setExclusive(false);
    for (QAbstractButton* button : portChoice_->buttons())
        button->setChecked(false);
    portChoice_->setExclusive(true);
    // A negative index means no listed item is current, and then no item button is checked.
    if (choice.index >= 0)
        portChoice_->button(choice.index)->setChecked(true);
    // setText does not emit textEdited, so filling in the path does not check its button; the next
    // line decides that.
    devicePathEdit_->setText(choice.path);
    otherDeviceButton_->setChecked(choice.pathChosen);
}

void TFPort::showEvent(QShowEvent* event) {
    // The ports are read as the dialog opens: a device plugged in meanwhile is offered.
    if (selection_.List())
        buildItems();
    // Runs even when the list is unchanged, replacing a choice left unconfirmed at the last
    // opening.
    showChoice();
    QDialog::showEvent(event);
}

void TFPort::BitBtnOKClick() {
    const int checked = portChoice_->checkedId();
    const QString port = link::PortList::Chosen(
        selection_.Items(), checked, otherDeviceButton_->isChecked(), devicePathEdit_->text());
    // If the port is not applied, the dialog stays open for another choice.
    if (!selection_.Apply(port))
        return;
    accept();
}

} // namespace provixm::gui
