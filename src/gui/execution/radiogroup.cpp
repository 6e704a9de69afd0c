/*
 * Keeps one radio button per item and uses the item's index as the button's id in the button
 * group, so an index is all that callers pass in or get back. SetItems rebuilds the buttons, and
 * clicks leave through the group's idClicked.
 */
#include "gui/execution/radiogroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace provixm::gui {

RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), buttons_(new QButtonGroup(this)), layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(8, 4, 8, 4);
    layout_->setSpacing(2);
    connect(buttons_, &QButtonGroup::idClicked, this, &RadioGroup::clicked);
    SetItems(items);
}

void RadioGroup::SetItems(const QStringList& items) {
    if (items == items_)
        return;
    // Read before the buttons are deleted, because the choice goes with them.
    const int checked = ItemIndex();
    // buttons() returns a copy of the list, so the loop may take buttons out of the group.
    for (QAbstractButton* b : buttons_->buttons()) {
        buttons_->removeButton(b);
        delete b;
    }
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* b = new QRadioButton(items_[i], this);
        b->setObjectName(objectName() + QString::number(i));
        buttons_->addButton(b, i);
        layout_->addWidget(b);
    }
    // A choice past the new end moves to the last item: index 3 with two items left becomes 1. No
    // choice, -1, stays -1.
    SetItemIndex(checked < items_.size() ? checked : int(items_.size()) - 1);
}

int RadioGroup::ItemIndex() const {
    return buttons_->checkedId();
}

void RadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = buttons_->button(index)) {
        b->setChecked(true);
        return;
    }
    // A group with exclusive buttons unchecks its last one only when it is not exclusive.
    if (QAbstractButton* b = buttons_->checkedButton()) {
        buttons_->setExclusive(false);
        b->setChecked(false);
        buttons_->setExclusive(true);
    }
}

} // namespace provixm::gui
