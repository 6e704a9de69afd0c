#pragma once

#include "core/data/audittrail.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace provixm::dbtool {

// A change of a reference standard made by provixm-db, written in one transaction with its event
// of the audit trail (the standard's row before and after, under "—" and the OS user).
class ReferenceAudit {
public:
    static bool Run(QSqlDatabase& db, data::AuditAction what, const QString& serial,
                    const std::function<bool(QString*)>& change, QString* error);
};

} // namespace provixm::dbtool
