#include "gui/widgets/checklistdelegate.h"

#include <QMouseEvent>

namespace provixm::gui {

bool CheckListDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pressed_ = mouse->button() == Qt::LeftButton ? QPersistentModelIndex(index)
                                                     : QPersistentModelIndex();
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click: its release toggles again, as a second click.
        pressed_ = index;
        return true;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool click = mouse->button() == Qt::LeftButton && pressed_ == index &&
                           option.rect.contains(mouse->position().toPoint());
        pressed_ = QPersistentModelIndex();
        if (!click)
            return false;
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    default:
        // The space bar and the select key toggle as the list's own items do.
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

} // namespace provixm::gui
