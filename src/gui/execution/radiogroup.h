#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

namespace provixm::gui {

// A titled group of radio buttons chosen by item index, as the test window's radio groups
// (RGtimePower, RGOutTelem, ...) are. Only the operator's click reports `clicked`.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    QStringList Items() const { return items_; }
    int ItemIndex() const;
    // Checks the item without reporting it; -1 checks none.
    void SetItemIndex(int index);

signals:
    void clicked(int index);

private:
    QButtonGroup* buttons_;
    QVBoxLayout* layout_;
    QStringList items_;
};

} // namespace provixm::gui
