#pragma once

#include <QComboBox>
#include <QStringList>

namespace provixm::data {
class Dataset;
}

namespace provixm::gui {

// A selector over the rows of a dataset: the list shows the named columns side by side, the
// box the first of them. Picking a row makes it the dataset's current row and reports
// closedUp(); the box shows the text the core keeps for it (empty: nothing chosen). Delete and
// Backspace are discarded, so the choice changes only by picking from the list.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    LookupCombo(data::Dataset& dataset, const QStringList& shownColumns, int columnWidth,
                QWidget* parent = nullptr);

    // Shows the dataset's current row when `text` is its text, nothing when `text` is empty.
    void ShowChoice(const QString& text);

signals:
    void closedUp();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showPopup() override;

private:
    void SetUpColumns();

    data::Dataset& dataset_;
    QStringList shownColumns_;
    int columnWidth_;
    QString shownText_;
};

} // namespace provixm::gui
