#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace provixm::gui {

// The items of a check list toggle once for each click anywhere on them, the small box included,
// and for the space bar: the whole item is the operator's target, not only its box.
class CheckListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // A release toggles only the item the button went down on.
    QPersistentModelIndex pressed_;
};

} // namespace provixm::gui
