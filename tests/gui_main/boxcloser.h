#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <vector>

namespace provixm::gui::test {

// Answers every modal message box as soon as it appears, keeping what it showed: the operator
// who reads the box and presses its default button.
class BoxCloser : public QObject {
    Q_OBJECT
public:
    struct Box {
        QString caption;
        QString text;
        int icon = 0; // QMessageBox::Icon
        bool onTop = false;
    };

    BoxCloser();

    std::vector<Box> boxes;
    QStringList Texts() const;

private:
    void Look();

    QTimer timer_;
    int shots_ = 0;
};

} // namespace provixm::gui::test
