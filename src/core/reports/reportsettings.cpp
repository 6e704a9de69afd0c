#include "reports/reportsettings.h"

#include <QSettings>

namespace provixm::reports {

namespace {

const QString kGroup = QStringLiteral("report");

QString BoxKey(int channel) {
    return QStringLiteral("CBname%1").arg(channel);
}

} // namespace

ReportSettings::ReportSettings(QSettings& settings) : settings_(settings) {}

QString ReportSettings::reportName() const {
    return settings_.value(kGroup + QStringLiteral("/reportname")).toString();
}

bool ReportSettings::channelChecked(int channel) const {
    const QVariant v = settings_.value(kGroup + QLatin1Char('/') + BoxKey(channel));
    if (!v.isValid())
        return true;
    return v.toString().trimmed().toLongLong() != 0;
}

void ReportSettings::save(const QString& reportName, const std::array<bool, 3>& checked) {
    settings_.setValue(kGroup + QStringLiteral("/reportname"), reportName);
    for (int n = 1; n <= 3; ++n)
        settings_.setValue(kGroup + QLatin1Char('/') + BoxKey(n),
                           checked[n - 1] ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace provixm::reports
