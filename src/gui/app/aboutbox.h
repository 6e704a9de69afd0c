#pragma once

#include <QDialog>

namespace provixm::gui {

// "О программе": the program's title and version, what it is for, its picture and OK.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);
};

} // namespace provixm::gui
