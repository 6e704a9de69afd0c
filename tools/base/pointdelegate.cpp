/*
 * Colours point cells and edits them through roles of the program table: where the table offers
 * choices the editor is a combo box, elsewhere the stock one. The casts in setEditorData and
 * setModelData follow the path that createEditor chose.
 */
#include "pointdelegate.h"

#include "core/catalog/programtable.h"

#include <QComboBox>

namespace provixm::base {

using catalog::ProgramTable;

void PointDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Applied after the base call, which fills the same brush from the model's standard background
    // role.
    const QVariant rgb = index.data(ProgramTable::BackgroundRgbRole);
    if (rgb.isValid())
        option->backgroundBrush = QColor::fromRgb(QRgb(rgb.toUInt()));
}

QWidget* PointDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const QStringList choices = index.data(ProgramTable::ChoicesRole).toStringList();
    if (choices.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    box->addItems(choices);
    return box;
}

void PointDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Text that is not among the choices gives index -1, so the box opens with nothing chosen.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void PointDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace provixm::base
