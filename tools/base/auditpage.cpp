/*
 * Shows the audit trail in a grid under filters by user, kind of object and period, and writes the
 * listed events to a CSV file. The refresh rebuilds the filter choices from the whole trail and
 * then runs the search, which reads the matching events into events_ and fills the grid from them.
 * The export writes that same list, so it holds what the last search found, even when the filters
 * have been changed since. Errors of the export go to the operator through ui_.
 */
#include "auditpage.h"

#include "core/catalog/auditcsv.h"
#include "core/session/operatorinterface.h"
#include "gui/binding/binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace provixm::base {

using gui::named;

// The controls must all exist before the closing refresh(), which reads the filters and fills the
// grid. Widgets made without a parent get this page as theirs once their layout is installed.
AuditPage::AuditPage(const QString& connection, session::OperatorInterface& ui, QWidget* parent)
    : QWidget(parent), connection_(connection), ui_(ui) {
    user_ = named(new QComboBox, "CBAuditUser");
    object_ = named(new QComboBox, "CBAuditObject");
    period_ = named(new QCheckBox(QStringLiteral("За период с")), "CBAuditPeriod");
    from_ = named(new QDateEdit(QDate::currentDate().addMonths(-1)), "DEAuditFrom");
    to_ = named(new QDateEdit(QDate::currentDate()), "DEAuditTo");
    for (QDateEdit* d : {from_, to_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Matches the period box, which starts unticked; its toggled signal switches both dates
        // from then on.
        d->setEnabled(false);
    }
    connect(period_, &QCheckBox::toggled, from_, &QWidget::setEnabled);
    connect(period_, &QCheckBox::toggled, to_, &QWidget::setEnabled);
    auto* findButton = named(new QPushButton(QStringLiteral("Найти")), "BAuditFind");
    auto* csv = named(new QPushButton(QStringLiteral("Экспорт в CSV")), "BAuditCsv");
    connect(findButton, &QPushButton::clicked, this, &AuditPage::find);
    connect(csv, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QStringLiteral("Журнал изменений в CSV"), QStringLiteral("журнал.csv"),
            QStringLiteral("CSV (*.csv)"));
        // A cancelled dialog gives an empty path, and then nothing is written.
        if (!path.isEmpty())
            exportCsv(path);
    });
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Пользователь:")));
    filters->addWidget(user_);
    filters->addWidget(new QLabel(QStringLiteral("Объект:")));
    filters->addWidget(object_);
    filters->addWidget(period_);
    filters->addWidget(from_);
    filters->addWidget(new QLabel(QStringLiteral("по")));
    filters->addWidget(to_);
    filters->addWidget(findButton);
    filters->addStretch(1);
    filters->addWidget(csv);

    // The columns come from the header list of the CSV export, so the captions on screen and those
    // of AuditCsv stay one list.
    grid_ = named(new QTableWidget(0, catalog::AuditCsv::Header().size()), "GridAudit");
    grid_->setHorizontalHeaderLabels(catalog::AuditCsv::Header());
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->setWordWrap(false);
    grid_->horizontalHeader()->setStretchLastSection(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(grid_, 1);
    refresh();
}

// The order matters: fillChoices() may fall back to another choice, and changing a choice does not
// start a search by itself, so find() has to follow.
void AuditPage::refresh() {
    fillChoices();
    find();
}

// The users and kinds of object that occur in the trail, each once.
void AuditPage::fillChoices() {
    // The choices are remembered by their data before clear() drops them, so a refresh keeps the
    // user's filter.
    const QString user = user_->currentData().toString();
    const QString object = object_->currentData().toString();
    QStringList users;
    QStringList tables;
    for (const data::AuditEntry& e :
         data::AuditTrail::Read(QSqlDatabase::database(connection_, false))) {
        if (!users.contains(e.User))
            users << e.User;
        if (!tables.contains(e.Table))
            tables << e.Table;
    }
    // Users are sorted by character code, capitals before small letters; the kinds of object stay
    // in the order in which the trail first names them.
    std::sort(users.begin(), users.end());
    user_->clear();
    object_->clear();
    user_->addItem(QStringLiteral("Все"), QString());
    object_->addItem(QStringLiteral("Все"), QString());
    for (const QString& u : users)
        user_->addItem(u, u);
    // The list shows the readable name but carries the table name as data, which is what find()
    // puts into the filter.
    for (const QString& t : tables)
        object_->addItem(data::AuditTrail::ObjectName(t), t);
    // findData() gives -1 for a choice the trail no longer holds; max(0, -1) = 0 then selects
    // "Все".
    user_->setCurrentIndex(std::max(0, user_->findData(user)));
    object_->setCurrentIndex(std::max(0, object_->findData(object)));
}

void AuditPage::find() {
    data::AuditTrail::Filter filter;
    filter.User = user_->currentData().toString();
    filter.Table = object_->currentData().toString();
    // Without the tick the dates keep the filter's defaults, whatever the two disabled fields
    // show.
    if (period_->isChecked()) {
        filter.From = from_->date();
        filter.To = to_->date();
    }
    events_ = data::AuditTrail::Read(QSqlDatabase::database(connection_, false), filter);
    // The reversal puts the last event read on top. It is done on events_ itself, so row and index
    // agree and the export receives the events in the order shown.
    std::reverse(events_.begin(), events_.end());
    grid_->setRowCount(int(events_.size()));
    for (int row = 0; row < events_.size(); ++row) {
        const data::AuditEntry& e = events_[row];
        // The cells must follow the order of the header captions. Time is shown in UTC: an event
        // at 01:30 local time in UTC+3 appears as 22:30 of the day before.
        const QStringList cells = {e.Time.toUTC().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                   e.User,
                                   e.OsUser,
                                   e.Host,
                                   data::AuditTrail::ActionName(e.What),
                                   data::AuditTrail::ObjectName(e.Table),
                                   e.Key,
                                   e.Name,
                                   e.Before,
                                   e.After};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            // Long values before and after are read in full in the tooltip.
            item->setToolTip(cells[column]);
            grid_->setItem(row, column, item);
        }
    }
    grid_->resizeColumnsToContents();
}

// Returns false after showing the reason when the file could not be written; events_ and the grid
// are left as they are.
bool AuditPage::exportCsv(const QString& path) {
    QString error;
    if (!catalog::AuditCsv::Write(events_, path, &error)) {
        ui_.showError(error, QStringLiteral("Ошибка"));
        return false;
    }
    return true;
}

} // namespace provixm::base
