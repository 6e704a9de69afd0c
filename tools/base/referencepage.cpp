/*
 * Lists the reference standards from the database in a table and lets the operator add, edit, put
 * into use or retire one. refresh() reads the list into standards_ and fills the grid so that row
 * r shows standards_[r]; selected() relies on that match to turn the chosen row back into a
 * record. Each change goes through AuditedReferences, and on success the page is refreshed and
 * then saved() is emitted. Adding and editing share one dialog, which writes through a callback
 * made in openDialog(). Across a refresh the selection is kept by serial number, since rows may
 * move.
 */
#include "referencepage.h"

#include "core/data/auditedreferences.h"
#include "core/session/operatorinterface.h"
#include "core/session/rgb.h"
#include "gui/binding/binding.h"
#include "referencedialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QVBoxLayout>

namespace provixm::base {

using data::AuditedReferences;
using data::ReferenceStandard;
using data::ReferenceStandards;
using gui::named;

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// The empty check comes first because text[0] needs a character to exist.
QString capitalized(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

ReferencePage::ReferencePage(const QString& connection, session::OperatorInterface& ui,
                             QWidget* parent)
    : QWidget(parent), connection_(connection), ui_(ui) {
    setObjectName(QStringLiteral("ReferencePage"));
    // The ten columns follow the order of the texts in refresh(), which also addresses some of
    // them by number: 7 is the validity date and 9 the state. Moving a column means changing both
    // places.
    grid_ = named(new QTableWidget(0, 10), "GridReference");
    grid_->setHorizontalHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Вид"),
                                      QStringLiteral("Тип"), QStringLiteral("Заводской №"),
                                      QStringLiteral("Класс"), QStringLiteral("Свидетельство"),
                                      QStringLiteral("Поверен"), QStringLiteral("Действителен до"),
                                      QStringLiteral("Лаборатория"), QStringLiteral("Состояние")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setAlternatingRowColors(true);

    auto* add = named(new QPushButton(QStringLiteral("Добавить...")), "BRefAdd");
    edit_ = named(new QPushButton(QStringLiteral("Изменить...")), "BRefEdit");
    use_ = named(new QPushButton(QStringLiteral("Использовать с этого момента")), "BRefUse");
    retire_ = named(new QPushButton(QStringLiteral("Вывести из эксплуатации")), "BRefRetire");
    connect(add, &QPushButton::clicked, this, &ReferencePage::addStandard);
    connect(edit_, &QPushButton::clicked, this, &ReferencePage::editStandard);
    connect(use_, &QPushButton::clicked, this, &ReferencePage::useStandard);
    connect(retire_, &QPushButton::clicked, this, &ReferencePage::retireStandard);
    // These three actions need a chosen row, so they follow the selection; adding is available at
    // any time.
    connect(grid_, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool any = selected() != nullptr;
        for (QPushButton* b : {edit_, use_, retire_})
            b->setEnabled(any);
    });
    // The signal carries row and column, which the slot does not take; editStandard() works from
    // the selection instead.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, &ReferencePage::editStandard);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {add, edit_, use_, retire_})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);
    // Comes last because refresh() uses the grid and the three buttons created above.
    refresh();
}

// Being in use takes precedence: a standard that is both in use and retired is shown as used.
QString ReferencePage::stateText(bool inUse, bool retired) {
    if (inUse)
        return QStringLiteral("Используется");
    return retired ? QStringLiteral("Выведен") : QString();
}

void ReferencePage::refresh() {
    // The serial is copied before standards_ is replaced, because selected() returns a pointer
    // into that list.
    const QString kept = selected() ? selected()->Serial : QString();
    QSqlDatabase db = QSqlDatabase::database(connection_);
    standards_ = ReferenceStandards::List(db);
    inUse_.clear();
    for (const ReferenceStandard& s : ReferenceStandards::InUse(db))
        inUse_ << s.Serial;
    // Validity is compared by whole days: a certificate valid until today is not marked, one valid
    // until yesterday is.
    const QDate today = QDate::currentDate();
    // Without this the old row number would stay selected and could now stand for a different
    // standard. The selection is restored by serial once the rows are filled.
    grid_->clearSelection();
    grid_->setRowCount(int(standards_.size()));
    for (int r = 0; r < standards_.size(); ++r) {
        const ReferenceStandard& s = standards_[r];
        const bool used = inUse_.contains(s.Serial);
        const QStringList texts{s.Name,
                                ReferenceStandards::KindText(s.Kind),
                                s.Type,
                                s.Serial,
                                QLocale::c().toString(s.AccuracyClass),
                                s.Certificate,
                                s.CalibratedOn.toString(kDateFormat),
                                s.ValidUntil.toString(kDateFormat),
                                s.Lab,
                                stateText(used, s.Retired)};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Centres the serial number, the class and the two dates.
            if (c == 3 || c == 4 || c == 6 || c == 7)
                item->setTextAlignment(Qt::AlignCenter);
            if (s.Retired)
                item->setForeground(QColor(Qt::gray));
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // refreshes do not pile up items.
            grid_->setItem(r, c, item);
        }
        // A certificate past its date is what refuses a start: it stands out.
        if (!s.Retired && s.ValidUntil < today)
            grid_->item(r, 7)->setBackground(
                QColor(session::kLightRed.r, session::kLightRed.g, session::kLightRed.b));
        if (used) {
            QFont bold = grid_->item(r, 9)->font();
            bold.setBold(true);
            grid_->item(r, 9)->setFont(bold);
        }
    }
    // When nothing was selected, or the serial is gone from the list, no row is selected.
    selectSerial(kept);
    // Set explicitly because itemSelectionChanged need not fire, for example on the first fill
    // when nothing was or becomes selected.
    for (QPushButton* b : {edit_, use_, retire_})
        b->setEnabled(selected() != nullptr);
}

// The QPointer turns null by itself once the dialog is deleted, so callers get null and not a
// stale address.
ReferenceDialog* ReferencePage::dialog() const {
    return dialog_.data();
}

// The pointer leads into standards_ and holds only until the next refresh(); callers that refresh
// copy what they need first. The range check covers moments when the grid and the list differ in
// length, as in the middle of refresh().
const ReferenceStandard* ReferencePage::selected() const {
    const QList<QTableWidgetSelectionRange> ranges = grid_->selectedRanges();
    if (ranges.isEmpty())
        return nullptr;
    const int row = ranges.first().topRow();
    return row >= 0 && row < standards_.size() ? &standards_[row] : nullptr;
}

// An empty serial matches nothing, so a refresh without a previous selection leaves the grid
// unselected.
void ReferencePage::selectSerial(const QString& serial) {
    for (int r = 0; r < standards_.size(); ++r)
        if (!serial.isEmpty() && standards_[r].Serial == serial) {
            grid_->selectRow(r);
            return;
        }
}

// An empty serial means a new standard; otherwise it is the key of the record to change. It is
// kept apart from the form's own serial so that the number itself can be edited: changing "123" to
// "124" updates the record "123" and then selects "124".
void ReferencePage::openDialog(const ReferenceStandard& shown, const QString& serial) {
    // At most one dialog is tracked, so an open one is closed before dialog_ is pointed at the
    // next.
    if (dialog_)
        dialog_->close();
    // The dialog writes through the store; the page shows the result once it is written.
    auto save = [this, serial](const ReferenceStandard& s) -> QString {
        // Runs inside the dialog's accept(). The serial is captured by value because the record it
        // came from lies in standards_, which the refresh below replaces.
        QSqlDatabase db = QSqlDatabase::database(connection_);
        QString error;
        const bool ok = serial.isEmpty() ? AuditedReferences::Add(db, s, &error)
                                         : AuditedReferences::Update(db, serial, s, &error);
        if (!ok)
            return error;
        // The rows must be rebuilt before the saved serial can be found. refresh() alone would
        // return to the row selected earlier, which is wrong for a new or renumbered standard.
        refresh();
        selectSerial(s.Serial);
        emit saved(QStringLiteral("Эталон № %1 записан").arg(s.Serial));
        // The empty text tells the dialog that the write succeeded and it may close.
        return {};
    };
    dialog_ = new ReferenceDialog(shown, save, ui_, this);
    // Closing deletes the dialog, which in turn clears dialog_.
    dialog_->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal without a nested loop: the program goes on while the operator types.
    dialog_->open();
}

void ReferencePage::addStandard() {
    ReferenceStandard fresh;
    fresh.Kind = QStringLiteral("meter");
    openDialog(fresh, QString());
}

void ReferencePage::editStandard() {
    if (const ReferenceStandard* s = selected())
        openDialog(*s, s->Serial);
}

void ReferencePage::useStandard() {
    const ReferenceStandard* s = selected();
    if (!s)
        return;
    // Copied because refresh() below replaces the list that s points into, while the message still
    // needs the serial.
    const QString serial = s->Serial;
    QString error;
    QSqlDatabase db = QSqlDatabase::database(connection_);
    // The moment is handed over in UTC; the message below shows the operator local time.
    if (!AuditedReferences::Use(db, serial, QDateTime::currentDateTimeUtc(), &error)) {
        ui_.showError(capitalized(error), kErrorCaption);
        return;
    }
    refresh();
    // Both values go into one arg() call, so a serial that itself contains "%2" is not substituted
    // a second time.
    emit saved(QStringLiteral("Эталон № %1 используется с %2")
                   .arg(serial,
                        QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
}

void ReferencePage::retireStandard() {
    const ReferenceStandard* s = selected();
    if (!s)
        return;
    const QString serial = s->Serial;
    // Asked before anything is written; any answer but yes leaves the standard as it was.
    if (!ui_.askYesNo(QStringLiteral("Вывести эталон %1 № %2 из эксплуатации? Стенд перестанет "
                                     "его использовать; испытания с ним остаются в архиве.")
                          .arg(s->Name, serial),
                      QStringLiteral("Подтверждение"), session::MessageIcon::Question))
        return;
    QString error;
    QSqlDatabase db = QSqlDatabase::database(connection_);
    if (!AuditedReferences::Retire(db, serial, QDateTime::currentDateTimeUtc(), &error)) {
        ui_.showError(capitalized(error), kErrorCaption);
        return;
    }
    refresh();
    emit saved(QStringLiteral("Эталон № %1 выведен из эксплуатации").arg(serial));
}

} // namespace provixm::base
