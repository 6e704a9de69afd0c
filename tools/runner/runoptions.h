#pragma once

#include "core/session/regime.h"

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
    // The regime: power, meter error, converter error, calibrator or energy output (power,
    // calibrator and energy in manual mode only).
    session::Regime Regime = session::Regime::MeterError;
    // 0 low-frequency, 1 high-frequency (place 1), 2 counted by hand (place 1, manual mode only).
    int Telemetry = 0;
    bool WarmUp = false;
    int WarmUpSeconds = 0;
    double WarmUpPercentU = 100;
    double WarmUpPercentI = 100;
    std::optional<int> DelaySeconds;
    std::optional<std::array<double, 3>> ReadingsBefore;
    std::optional<std::array<double, 3>> ReadingsAfter;
    std::optional<bool> Answer;
    // Go on with a reference standard past its certificate where the laboratory's settings let
    // the operator decide (laboratory/ReferenceExpiredAsk); refused otherwise.
    bool AcceptExpiredReference = false;
    double TimeScale = 1;
    // Real seconds a command may wait for the stand's reply before the test is stopped.
    int ReplyTimeoutSeconds = 60;
    QString Json;
    // The account the test runs under, once the database holds accounts; its password from the
    // terminal, or from this file (readable by its owner only).
    QString User;
    QString PasswordFile;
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

    // Continue the test the database's run journal shows unfinished (--resume), or end that
    // journal without continuing (--discard-journal).
    bool Resume = false;
    bool DiscardJournal = false;
    // --places and --warmup were given (a continued test otherwise keeps its journal's).
    bool PlacesGiven = false;
    bool WarmUpGiven = false;

    // Manual mode (--manual): the source and the regime's choices as the manual panel holds them.
    bool Manual = false;
    // Results per place in use after which the measurement ends; none: until Ctrl-C.
    std::optional<int> Count;
    struct Source {
        std::optional<double> Voltage; // nominal voltage, V; the type's when not given
        std::optional<double> Current; // nominal current, A; the type's when not given
        double PercentU = 100;
        double PercentI = 100;
        // UA, UB, UC, IA, IB, IC switched on.
        std::array<bool, 6> Phases{true, true, true, true, true, true};
        double Km = 1;
        int LC = 0; // 0 none, 1 "L", 2 "C"
        double Frequency = 50;
        bool ExternalSync = false;
        bool Fictive = false;
    };
    Source Hand;
    int TimeS = 5;      // seconds per measurement, or revolutions counted by hand
    int TimeChoice = 0; // power and converter: 0 = 1 s, 1 = 10 s
    double ErrorMax = 1;
    double ErrorMin = -1;
    double EnergyKWh = 0.1;
    int Kalib = 0; // calibrator display: 0 calculated, 1 measured

    // The options from the arguments (the program name first); on failure `error` says why.
    static std::optional<RunOptions> Parse(const QStringList& arguments, QString* error);
    static QString Usage();
};

} // namespace provixm::runner
