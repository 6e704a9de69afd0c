#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace provixm::runner {

// The command line of provixm-run.
struct RunOptions {
    QString Port;
    QString Type;
    QString Program;
    std::array<bool, 3> Places{};
    QString Db = QStringLiteral("ProvixMDB.sqlite");
    int Regime = 1; // 1 meter error, 2 converter error
    int Telemetry = 0;
    bool WarmUp = false;
    int WarmUpSeconds = 0;
    double WarmUpPercentU = 100;
    double WarmUpPercentI = 100;
    std::optional<int> DelaySeconds;
    std::optional<std::array<double, 3>> ReadingsBefore;
    std::optional<std::array<double, 3>> ReadingsAfter;
    std::optional<bool> Answer;
    double TimeScale = 1;
    QString Json;

    // The options from the arguments (the program name first); on failure `error` says why.
    static std::optional<RunOptions> Parse(const QStringList& arguments, QString* error);
    static QString Usage();
};

} // namespace provixm::runner
