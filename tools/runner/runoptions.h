#pragma once

#include "session/regime.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace provixm::runner {

// The command line of provixm-run.
struct RunOptions {
    QString Port;
    QString Type;
    QString Program;
    std::array<bool, 3> Places{};
    QString Db = QStringLiteral("ProvixMDB.sqlite");
    // Meter error or converter error.
    session::Regime Regime = session::Regime::MeterError;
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
    // Meter numbers of places 1..3, for the archive and the protocols.
    std::array<QString, 3> Numbers;
    // Save the finished test to the archive.
    bool Archive = false;
    // A protocol template (a file name in the Report folder, or a path) and its PDF file.
    struct Protocol {
        QString Template;
        QString Pdf;
    };
    std::vector<Protocol> Protocols;

    // The options from the arguments (the program name first); on failure `error` says why.
    static std::optional<RunOptions> Parse(const QStringList& arguments, QString* error);
    static QString Usage();
};

} // namespace provixm::runner
