#include "reports/signrights.h"

#include <QtGlobal>

namespace provixm::reports {

QString SignRights::CurrentUser() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME"); // Windows
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.isEmpty() ? QStringLiteral("—") : name;
}

bool SignRights::MaySign(const QSqlDatabase&) {
    return true;
}

bool SignRights::MayChangeSigned(const QSqlDatabase&) {
    return true;
}

} // namespace provixm::reports
