#pragma once

#include "core/data/audittrail.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace provixm::catalog {

// The events of the audit trail as a CSV table, as the archive's: UTF-8 with a byte-order mark,
// ";" between fields, the time in UTC.
class AuditCsv {
public:
    static QStringList Header();
    static QByteArray Build(const QList<data::AuditEntry>& events);
    static bool Write(const QList<data::AuditEntry>& events, const QString& path, QString* error);
    // "Типы приборов" for TTip, …: the object's kind as the journal shows it; the table's own
    // name when it has none.
    static QString ObjectName(const QString& table);
};

} // namespace provixm::catalog
