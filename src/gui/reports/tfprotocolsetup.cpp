/*
 * Builds the protocol data form and moves its values both ways between the editors and setup_,
 * which is made over dm.ADOProtocolSetup(). What the user types or ticks goes into setup_ at once
 * through the editors' signals; load() brings the values back into the editors, at the end of the
 * constructor and again on showing. Posting is a separate step: OK calls Post(), and the dialog is
 * accepted when that succeeds. The constructor does not check the user's rights; permitted() is
 * the separate question for that.
 */
#include "gui/reports/tfprotocolsetup.h"

#include "core/data/tdm.h"
#include "core/session/operatorinterface.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace provixm::gui {

namespace {

// The buddy ties the caption to its editor, so that a mnemonic in the text would move the focus
// there.
QLabel* label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// The dialog keeps dm by reference, so dm must outlive it.
TFProtocolSetup::TFProtocolSetup(data::TDM& dm, QWidget* parent)
    : QDialog(parent), dm_(dm), setup_(dm.ADOProtocolSetup()) {
    setObjectName(QStringLiteral("FProtocolSetup"));
    setWindowTitle(QStringLiteral("Данные для протокола"));

    auto* protocol = new QGroupBox(QStringLiteral("Протокол"), this);
    protocol->setObjectName(QStringLiteral("GBProtocol"));
    autoIncrementBox_ = new QCheckBox(QStringLiteral("Автоинкремент номера протокола"), protocol);
    autoIncrementBox_->setObjectName(QStringLiteral("DBCheckBox1"));
    // clicked() comes from the user's action, not from setChecked(), so load() can set the box
    // without writing to the row.
    connect(autoIncrementBox_, &QCheckBox::clicked, this,
            [this](bool on) { setup_.setAutoInc(on); });

    protocolNumberEdit_ = new QLineEdit(protocol);
    protocolNumberEdit_->setObjectName(QStringLiteral("DBEdit1"));
    // Digits only: no sign, no group separator of any locale, at most nine of them.
    protocolNumberEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}")), protocolNumberEdit_));
    protocolNumberEdit_->setMaximumWidth(120);
    // textEdited() is not sent for setText(), so filling the editor in load() does not come back
    // here as an edit. The validator also lets the empty text through, so setNumProtocol() must
    // cope with it.
    connect(protocolNumberEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { setup_.setNumProtocol(text); });

    // textEdit() also enters the editor in texts_, which is how load() finds it; no further code
    // is needed to fill it.
    QLineEdit* organisation = textEdit(QStringLiteral("DBEdit2"), QStringLiteral("PrPoveritel"));
    QLineEdit* verifier = textEdit(QStringLiteral("DBEdit3"), QStringLiteral("PovProizvel"));
    auto* protocolGrid = new QGridLayout(protocol);
    protocolGrid->addWidget(autoIncrementBox_, 0, 0, 1, 2);
    protocolGrid->addWidget(label(QStringLiteral("Номер протокола"), protocolNumberEdit_, protocol),
                            1, 0);
    protocolGrid->addWidget(protocolNumberEdit_, 1, 1);
    protocolGrid->addWidget(label(QStringLiteral("Предприятие поверитель"), organisation, protocol),
                            2, 0);
    protocolGrid->addWidget(organisation, 2, 1);
    protocolGrid->addWidget(label(QStringLiteral("Поверку произвел"), verifier, protocol), 3, 0);
    protocolGrid->addWidget(verifier, 3, 1);
    protocolGrid->setColumnStretch(1, 1);

    auto* stand = new QGroupBox(QStringLiteral("Установка"), this);
    stand->setObjectName(QStringLiteral("GBStand"));
    QLineEdit* standNumber = textEdit(QStringLiteral("DBEdit4"), QStringLiteral("NumUstanovki"));
    QLineEdit* certificate = textEdit(QStringLiteral("DBEdit5"), QStringLiteral("SvidOPoverke"));
    // The validity dates are short texts: their edits share one line.
    QLineEdit* from = textEdit(QStringLiteral("DBEdit6"), QStringLiteral("SvidFrom"));
    QLineEdit* to = textEdit(QStringLiteral("DBEdit7"), QStringLiteral("SvidTo"));
    from->setMinimumWidth(120);
    to->setMinimumWidth(120);
    // This layout has no parent yet. The two edits and the caption between them get their place in
    // the group box when addLayout() below takes it into standGrid.
    auto* validity = new QHBoxLayout;
    validity->addWidget(from, 1);
    validity->addWidget(label(QStringLiteral("до"), to, stand));
    validity->addWidget(to, 1);
    auto* standGrid = new QGridLayout(stand);
    standGrid->addWidget(label(QStringLiteral("Номер установки"), standNumber, stand), 0, 0);
    standGrid->addWidget(standNumber, 0, 1);
    standGrid->addWidget(
        label(QStringLiteral("Свидетельство о поверке установки"), certificate, stand), 1, 0);
    standGrid->addWidget(certificate, 1, 1);
    standGrid->addWidget(label(QStringLiteral("Срок действия свидельства от"), from, stand), 2, 0);
    standGrid->addLayout(validity, 2, 1);
    standGrid->setColumnStretch(1, 1);
    // Both groups' edits start at one line.
    const int labelWidth = std::max(protocolGrid->itemAtPosition(2, 0)->sizeHint().width(),
                                    standGrid->itemAtPosition(1, 0)->sizeHint().width());
    // The two captions measured above are found by their grid positions, (2, 0) and (1, 0), so
    // moving those rows means changing the positions too. With captions of 180 and 230 pixels both
    // columns get at least 230; a wider caption in another row would widen its own group alone.
    protocolGrid->setColumnMinimumWidth(0, labelWidth);
    standGrid->setColumnMinimumWidth(0, labelWidth);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    // Enter in one of the line edits presses this button, and so posts the row.
    ok->setDefault(true);
    ok->setMinimumWidth(90);
    connect(ok, &QPushButton::clicked, this, &TFProtocolSetup::BitBtnOKClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(protocol);
    layout->addWidget(stand);
    layout->addLayout(buttons);
    // The width starts at 640 or more and stays free to change: a hint of 500 gives 640, a hint of
    // 700 gives 700. The height is then locked to the hint, as extra height would have no use for
    // one-line editors.
    resize(std::max(640, sizeHint().width()), sizeHint().height());
    setFixedHeight(sizeHint().height());
    // Comes last, since it needs the check box, the number editor and the filled texts_.
    load();
}

// The lambda keeps its own copy of the column name, because it runs long after this call has
// returned. The editor starts as a child of the dialog and passes to a group box when it is put in
// that box's layout.
QLineEdit* TFProtocolSetup::textEdit(const QString& objectName, const QString& column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    edit->setMaxLength(data::ProtocolSetup::MaxTextLength);
    edit->setMinimumWidth(260);
    connect(edit, &QLineEdit::textEdited, this,
            [this, column](const QString& text) { setup_.setText(column, text); });
    // One editor for each column: a second one under the same name would replace the first here,
    // and load() would no longer fill the first.
    texts_.insert(column, edit);
    return edit;
}

void TFProtocolSetup::load() {
    autoIncrementBox_->setChecked(setup_.AutoInc());
    protocolNumberEdit_->setText(setup_.numProtocolText());
    for (auto it = texts_.cbegin(); it != texts_.cend(); ++it)
        it.value()->setText(setup_.text(it.key()));
}

// A dialog object can be shown more than once, so the editors are filled anew before it appears.
void TFProtocolSetup::showEvent(QShowEvent* event) {
    load();
    QDialog::showEvent(event);
}

// An empty refusal text means permission. Otherwise the text is shown to the user as it is and the
// answer is false. Being static, this can be asked before a dialog is built.
bool TFProtocolSetup::permitted(const data::TDM& dm, QWidget* parent) {
    const QString refusal = dm.user().refusal(data::Action::EditProtocolData);
    if (refusal.isEmpty())
        return true;
    QMessageBox::warning(parent, session::OperatorInterface::ApplicationTitle, refusal);
    return false;
}

void TFProtocolSetup::BitBtnOKClick() {
    // On failure the dialog stays open with the typed values, so the user can correct them and
    // press OK again.
    if (!setup_.Post()) {
        QMessageBox::critical(this, data::TDM::ErrorCaption, dm_.ADOProtocolSetup().lastError());
        return;
    }
    accept();
}

} // namespace provixm::gui
