/*
 * Polls every 10 ms for an active modal message box, records what it shows and then answers it, so
 * a test whose code blocks in such a box goes on by itself.
 */
#include "boxcloser.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace provixm::gui::test {

BoxCloser::BoxCloser() {
    connect(&timer_, &QTimer::timeout, this, &BoxCloser::Look);
    timer_.start(10);
}

QStringList BoxCloser::Texts() const {
    QStringList texts;
    for (const Box& b : boxes)
        texts << b.text;
    return texts;
}

void BoxCloser::Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    // Recorded before any button is pressed, while the box is still open.
    boxes.push_back({box->windowTitle(), box->text(), int(box->icon()),
                     box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
    const auto answer = answers_.find(box->text());
    if (answer != answers_.end() && box->button(answer->second))
        box->button(answer->second)->click();
    else if (QAbstractButton* button = box->defaultButton())
        button->click();
    else
        box->accept();
}

} // namespace provixm::gui::test
