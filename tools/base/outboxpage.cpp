/*
 * Shows the queue of tests to be sent to the laboratory archive, with the stand's identity and a
 * count for each state above the grid. The constructor builds the widgets and ends with refresh(),
 * which reads everything again from LabOutbox, refills the grid and counts the states in the same
 * pass. The page offers no editing; the window calls refresh() again on F5.
 */
#include "outboxpage.h"

#include "core/session/rgb.h"
#include "gui/binding/binding.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QVBoxLayout>

namespace provixm::base {

using gui::named;
using labarchive::OutboxState;

namespace {

// A moment kept as ISO-8601 shown in local time; empty stays empty.
QString moment(const QString& iso) {
    // With an offset in the text the time is converted: 10:00:00Z shows as 13:00:00 in UTC+3.
    // Without one Qt takes it as local time already. Text that does not parse is returned as it
    // stands, so an unusual value remains visible.
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODateWithMs);
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : iso;
}

} // namespace

OutboxPage::OutboxPage(const QString& connection, QWidget* parent)
    : QWidget(parent), connection_(connection) {
    setObjectName(QStringLiteral("OutboxPage"));
    stand_ = named(new QLabel, "LStand");
    stand_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    counts_ = named(new QLabel, "LOutboxCounts");
    grid_ = named(new QTableWidget(0, 7), "GridOutbox");
    grid_->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Испытание"),
                                      QStringLiteral("Поставлено"), QStringLiteral("Состояние"),
                                      QStringLiteral("Попыток"), QStringLiteral("Отправлено"),
                                      QStringLiteral("Причина")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(22);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Stretching overrides the fit to contents for the last column, so the reason takes the width
    // that is left.
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setAlternatingRowColors(true);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Стенд:")));
    top->addWidget(stand_);
    top->addSpacing(24);
    top->addWidget(counts_);
    top->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    refresh();
}

// The switch has no default, so a compiler can warn when a new state is added; a value outside the
// three gives an empty text.
QString OutboxPage::stateText(OutboxState state) {
    switch (state) {
    case OutboxState::Queued:
        return QStringLiteral("В очереди");
    case OutboxState::Sent:
        return QStringLiteral("Отправлено");
    case OutboxState::Failed:
        return QStringLiteral("Не принято");
    }
    return {};
}

void OutboxPage::refresh() {
    // Unlike a lookup with false as second argument, this one opens the connection if it is
    // closed.
    QSqlDatabase db = QSqlDatabase::database(connection_);
    stand_->setText(labarchive::LabOutbox::StandIdentity(db));
    entries_ = labarchive::LabOutbox::Entries(db);
    // Indexed by the numeric value of the state. The summary below relies on Queued, Sent and
    // Failed being 0, 1 and 2; a further state needs a larger array and a place in that text.
    int counts[3] = {0, 0, 0};
    grid_->setRowCount(int(entries_.size()));
    for (int r = 0; r < entries_.size(); ++r) {
        const labarchive::OutboxEntry& e = entries_[r];
        ++counts[int(e.state)];
        // Seven texts in the order of the column captions; the state must stay at index 3, which
        // the colouring below uses.
        const QStringList texts{QString::number(e.id),
                                QString::number(e.measure),
                                moment(e.queued),
                                stateText(e.state),
                                QString::number(e.attempts),
                                moment(e.sent),
                                e.reason};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // Columns 0 to 5 hold short values and are centred; the reason in column 6 keeps the
            // default alignment.
            if (c < 6)
                item->setTextAlignment(Qt::AlignCenter);
            grid_->setItem(r, c, item);
        }
        // Comes after the inner loop because item(r, 3) exists only once the cells of the row are
        // set. The items are new at each refresh, so a row that is no longer failed loses its red.
        if (e.state == OutboxState::Failed)
            grid_->item(r, 3)->setBackground(
                QColor(session::kLightRed.r, session::kLightRed.g, session::kLightRed.b));
    }
    counts_->setText(QStringLiteral("В очереди: %1   Отправлено: %2   Не принято: %3")
                         .arg(counts[0])
                         .arg(counts[1])
                         .arg(counts[2]));
}

} // namespace provixm::base
