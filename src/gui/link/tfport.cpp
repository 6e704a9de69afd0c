#include "link/tfport.h"

#include "execution/standcontroller.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace provixm::gui {

TFPort::TFPort(execution::StandController& stand, QWidget* parent)
    : QDialog(parent), selection_(stand) {
    build();
}

TFPort::TFPort(execution::StandController& stand, const QStringList& listed, QWidget* parent)
    : QDialog(parent), selection_(stand, listed) {
    build();
}

void TFPort::build() {
    setObjectName(QStringLiteral("FPort"));
    setWindowTitle(QStringLiteral("Выбор порта"));

    auto* group = new QGroupBox(QStringLiteral("Доступные порты"), this);
    group->setObjectName(QStringLiteral("RGPort"));
    RGPort_ = new QButtonGroup(this);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    // Two columns filled top to bottom, the first column first.
    const QStringList& items = selection_.Items();
    const int perColumn = int((items.size() + 1) / 2);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), group);
        button->setObjectName(QStringLiteral("RGPortItem%1").arg(i));
        RGPort_->addButton(button, i);
        grid->addWidget(button, i % perColumn, i / perColumn);
    }
    grid->setColumnStretch(2, 1);

    RBPortPath_ = new QRadioButton(QStringLiteral("Другое устройство:"), group);
    RBPortPath_->setObjectName(QStringLiteral("RBPortPath"));
    RGPort_->addButton(RBPortPath_, int(items.size()));
    EPortPath_ = new QLineEdit(group);
    EPortPath_->setObjectName(QStringLiteral("EPortPath"));
    EPortPath_->setPlaceholderText(link::PortList::DevicePathExample());
    EPortPath_->setClearButtonEnabled(true);
    // Typing a path makes it the choice.
    connect(EPortPath_, &QLineEdit::textEdited, RBPortPath_,
            [this] { RBPortPath_->setChecked(true); });
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(RBPortPath_);
    pathRow->addWidget(EPortPath_, 1);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(grid);
    groupLayout->addSpacing(6);
    groupLayout->addLayout(pathRow);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    ok->setDefault(true);
    ok->setMinimumWidth(90);
    connect(ok, &QPushButton::clicked, this, &TFPort::BitBtnOKClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(328, 275)));

    showChoice();
}

void TFPort::showChoice() {
    const link::PortList::Choice choice = selection_.Current();
    // An exclusive group unchecks its buttons only when it is not exclusive for a moment.
    RGPort_->setExclusive(false);
    for (QAbstractButton* button : RGPort_->buttons())
        button->setChecked(false);
    RGPort_->setExclusive(true);
    if (choice.index >= 0)
        RGPort_->button(choice.index)->setChecked(true);
    EPortPath_->setText(choice.path);
    RBPortPath_->setChecked(choice.pathChosen);
}

void TFPort::showEvent(QShowEvent* event) {
    showChoice();
    QDialog::showEvent(event);
}

void TFPort::BitBtnOKClick() {
    const int checked = RGPort_->checkedId();
    const QString port = link::PortList::Chosen(selection_.Items(),
                                                checked < selection_.Items().size() ? checked : -1,
                                                RBPortPath_->isChecked(), EPortPath_->text());
    if (!selection_.Apply(port))
        return;
    accept();
}

} // namespace provixm::gui
