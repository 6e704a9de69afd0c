#pragma once

#include "core/data/audittrail.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QTableWidget;

namespace provixm::session {
class OperatorInterface;
}

namespace provixm::base {

// "Журнал изменений": the events of the audit trail, newest first, filtered by user, a date
// range (UTC) and the kind of object, and exported as CSV.
class AuditPage : public QWidget {
    Q_OBJECT
public:
    AuditPage(const QString& connection, session::OperatorInterface& ui, QWidget* parent = nullptr);

    // Reads the users and objects of the trail again and shows the events of the filters.
    void refresh();
    void find();
    bool exportCsv(const QString& path);
    const QList<data::AuditEntry>& events() const { return events_; }

private:
    void fillChoices();

    QString connection_;
    session::OperatorInterface& ui_;
    QComboBox* user_ = nullptr;
    QComboBox* object_ = nullptr;
    QCheckBox* period_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QList<data::AuditEntry> events_;
};

} // namespace provixm::base
