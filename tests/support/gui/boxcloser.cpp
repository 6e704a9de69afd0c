/*
 * Polls for an active modal message box every 10 ms, records what it shows and presses a button on
 * it. The timer also fires inside the box's own event loop, which is how a box that blocks the
 * test gets answered.
 */
#include "boxcloser.h"

#include "screenshot.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <optional>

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
    // Recorded before any click, since the click closes the box.
    boxes.push_back({box->windowTitle(), box->text(), int(box->icon()),
                     box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)});
    // With PROVIXM_SCREENSHOTS naming a folder, each box as the operator saw it.
    if (Screenshot::wanted())
        Screenshot::save(*box, QStringLiteral("box-%1").arg(++shots_));
    const auto answer = answers_.find(box->text());
    std::optional<QMessageBox::StandardButton> chosen;
    if (answer != answers_.end())
        chosen = answer->second;
    // A matching start overrides the exact answer. The map is sorted, so of "Save" and "Save file"
    // the longer match comes last and wins.
    for (const auto& [start, button] : startAnswers_)
        if (box->text().startsWith(start))
            chosen = button;
    if (chosen && box->button(*chosen))
        box->button(*chosen)->click();
    else if (QAbstractButton* button = box->defaultButton())
        button->click();
    else
        box->accept();
}

} // namespace provixm::gui::test
