#pragma once

#include <QTreeWidget>

namespace provixm::gui {

// The datasets and fields a template can name, from the core's report schema: a dataset row
// inserts its section, a field row its tag. Each row shows the meaning beside the name.
class FieldPalette : public QTreeWidget {
    Q_OBJECT
public:
    explicit FieldPalette(QWidget* parent = nullptr);

    // The text the current row inserts; empty without a row.
    QString InsertText() const;
    // The row of a dataset, or of a field when `alias` is given; nullptr when there is none.
    QTreeWidgetItem* Find(const QString& dataset, const QString& alias = {}) const;

signals:
    void insertRequested(const QString& text);
};

} // namespace provixm::gui
