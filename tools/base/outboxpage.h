#pragma once

#include "core/outbox/laboutbox.h"

#include <QList>
#include <QWidget>

class QLabel;
class QTableWidget;

namespace provixm::base {

// The stand's outbox to the laboratory archive: the stand identity, how many tests wait, went
// and were refused, and every queued test with its state, attempts and last reason. Read only:
// the stand's program and `provixm-db forward` send them.
class OutboxPage : public QWidget {
    Q_OBJECT
public:
    explicit OutboxPage(const QString& connection, QWidget* parent = nullptr);

    void refresh();
    const QList<labarchive::OutboxEntry>& entries() const { return entries_; }

    // The state as the operator reads it: "В очереди", "Отправлено", "Не принято".
    static QString stateText(labarchive::OutboxState state);

private:
    QString connection_;
    QList<labarchive::OutboxEntry> entries_;
    QLabel* stand_ = nullptr;
    QLabel* counts_ = nullptr;
    QTableWidget* grid_ = nullptr;
};

} // namespace provixm::base
