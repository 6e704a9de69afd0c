/*
 * Shows the program's picture beside its title and purpose, with a centred OK button below. All of
 * it is built in the constructor, and OK closes the dialog through QDialog's accept.
 */
#include "gui/app/aboutbox.h"

#include "gui/resources/programicons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace provixm::gui {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SFAbout"));
    setWindowTitle(QStringLiteral("О программе"));

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(ProgramIcons::Program().pixmap(64, 64));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* title = new QLabel(QStringLiteral("Korvant ProvixМ v2.60"), this);
    title->setObjectName(QStringLiteral("ProductName"));
    // The title's font is derived from the label's own, so it keeps the family in use: 10 points
    // become 13.
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    title->setFont(big);
    auto* purpose = new QLabel(
        QStringLiteral("Программа поверки и регулировки \nсчетчиков электрической энергии."), this);
    purpose->setObjectName(QStringLiteral("Comments"));

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addSpacing(6);
    texts->addWidget(purpose);
    // The stretch takes up spare height, so the texts stay level with the picture, which is
    // aligned to the top.
    texts->addStretch(1);
    auto* panel = new QHBoxLayout;
    panel->addWidget(picture);
    panel->addSpacing(12);
    panel->addLayout(texts, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    ok->setMinimumWidth(90);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(panel);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog takes its size from the layout's contents and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace provixm::gui
