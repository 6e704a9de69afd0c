#pragma once

#include <QString>
#include <array>

class QSettings;

namespace provixm::reports {

// The report window's settings in the group "report": the chosen template ("reportname") and
// the three channel boxes ("CBname1".."CBname3"), all stored as strings.
class ReportSettings {
public:
    explicit ReportSettings(QSettings& settings);

    // Empty when missing.
    QString reportName() const;
    // Channel 1..3; checked when missing, else whether the stored number is not zero.
    bool channelChecked(int channel) const;

    void save(const QString& reportName, const std::array<bool, 3>& checked);

private:
    QSettings& settings_;
};

} // namespace provixm::reports
