#pragma once

#include "core/data/referencestandards.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace provixm::data {

// The changes of the reference standards as the editor and provixm-db make them: each one in a
// transaction of its own with its event of the audit trail (the standard's row before and after,
// under the account at work).
class AuditedReferences {
public:
    static bool Add(QSqlDatabase& db, const ReferenceStandard& standard, QString* error);
    static bool Update(QSqlDatabase& db, const QString& serial, const ReferenceStandard& standard,
                       QString* error);
    static bool Use(QSqlDatabase& db, const QString& serial, const QDateTime& from,
                    QString* error);
    static bool Retire(QSqlDatabase& db, const QString& serial, const QDateTime& at,
                       QString* error);
};

} // namespace provixm::data
