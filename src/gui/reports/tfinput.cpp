/*
 * Asks the operator for three meter readings and returns them as numbers. Ask() loads the request
 * through Prepare(), runs the dialog modally and returns readings_, which holds the previous
 * readings until Button1Click() accepts new ones. The event filter empties an editor when the
 * operator enters it, so the focus has to be placed with care wherever the code moves it. Messages
 * about refused input go through ui_, and the dialog stays open after them.
 */
#include "gui/reports/tfinput.h"

#include "core/data/fieldcatalog.h"
#include "core/session/operatorinterface.h"

#include <QCloseEvent>
#include <QDoubleValidator>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace provixm::gui {

// CustomizeWindowHint with only the title hint gives a title bar without a close button.
TFInput::TFInput(session::OperatorInterface& ui, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui_(ui) {
    setObjectName(QStringLiteral("FInput"));
    setWindowTitle(QStringLiteral("Ввод показаний"));

    auto* Label1 =
        new QLabel(QStringLiteral("Введите показания отсчетных устройств в кВт*ч"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label5_ = new QLabel(this);
    Label5_->setObjectName(QStringLiteral("Label5"));
    Label5_->setAlignment(Qt::AlignCenter);
    Label6_ = new QLabel(session::TariffCaption(QString()), this);
    Label6_->setObjectName(QStringLiteral("Label6"));
    Label6_->setAlignment(Qt::AlignCenter);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    for (int c = 0; c < 3; ++c) {
        auto* place = new QLabel(QString::number(c + 1), this);
        place->setObjectName(QStringLiteral("Label%1").arg(c + 2));
        place->setAlignment(Qt::AlignCenter);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Num%1").arg(c + 1));
        edit->setAlignment(Qt::AlignRight);
        // The reading's range and decimals are the field catalogue's.
        const data::FieldRule& reading = data::FieldCatalog::Rule(data::Field::Reading);
        // The validator only limits typing: setText() bypasses it and unfinished text can remain,
        // so Button1Click() checks the texts again. Standard notation rules out input like "1e3",
        // and the C locale fixes the decimal sign as a point whatever the system's language.
        auto* range =
            new QDoubleValidator(reading.minimum, reading.maximum, reading.decimals, edit);
        range->setNotation(QDoubleValidator::StandardNotation);
        range->setLocale(QLocale::c());
        edit->setValidator(range);
        edit->setMinimumWidth(110);
        edit->installEventFilter(this);
        num_[c] = edit;
        grid->addWidget(place, 0, c);
        grid->addWidget(edit, 1, c);
    }

    auto* next = new QPushButton(QStringLiteral("Далее"), this);
    next->setObjectName(QStringLiteral("Button1"));
    next->setDefault(true);
    next->setMinimumWidth(90);
    connect(next, &QPushButton::clicked, this, &TFInput::Button1Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(next);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Label5_);
    layout->addSpacing(4);
    layout->addWidget(Label6_);
    layout->addSpacing(8);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // "Далее" has the focus first, so that the editors keep the readings they show until visited.
    next->setFocus();
}

// The request is kept for the energy check in Button1Click(). When readings are offered, the focus
// goes to the button, because focus on an editor would make the filter erase its reading.
void TFInput::Prepare(const session::ReadingsRequest& request) {
    request_ = request;
    Label5_->setText(request.Moment);
    Label6_->setText(request.Tariff);
    for (int c = 0; c < 3; ++c)
        num_[c]->setText(request.Shown ? session::ReadingText((*request.Shown)[c]) : QString());
    readings_ = request.Previous;
    // Offered readings are taken with "Далее"; empty editors are typed into from the first.
    if (request.Shown)
        findChild<QPushButton*>(QStringLiteral("Button1"))->setFocus();
    else
        num_[0]->setFocus();
}

// The result of exec() is not needed: if the dialog ends without acceptance, readings_ still holds
// request.Previous.
std::array<double, 3> TFInput::Ask(const session::ReadingsRequest& request) {
    Prepare(request);
    exec();
    return readings_;
}

bool TFInput::eventFilter(QObject* watched, QEvent* event) {
    // Entering an editor empties it; coming back to the window does not.
    if (event->type() == QEvent::FocusIn) {
        // Tab, a mouse click or setFocus() empties the editor. A return from another window or
        // from a popup such as the context menu does not, so a half-typed reading survives. The
        // event still goes on to the editor.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            if (auto* edit = qobject_cast<QLineEdit*>(watched))
                edit->clear();
    }
    return QDialog::eventFilter(watched, event);
}

// A close event is ignored unless Button1Click() is just accepting the readings.
void TFInput::closeEvent(QCloseEvent* event) {
    if (!accepting_)
        event->ignore();
}

void TFInput::Button1Click() {
    const auto readings =
        session::AcceptMeterReadings({num_[0]->text(), num_[1]->text(), num_[2]->text()});
    if (!readings) {
        ui_.showMessage(session::InvalidReadingsText);
        return;
    }
    // The place counts from 1, so place 2 means num_[1]. Moving the focus there from the button
    // also empties that editor, ready for a new reading.
    if (const std::optional<int> place = session::PlaceWithoutEnergy(request_, *readings)) {
        ui_.showMessage(session::NoEnergyText(*place));
        num_[*place - 1]->setFocus();
        return;
    }
    readings_ = *readings;
    accepting_ = true;
    accept();
    accepting_ = false;
}

} // namespace provixm::gui
