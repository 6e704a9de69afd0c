// provixm-standsim: a simulated stand controller on a pty or a serial device.

#include "scenario.h"
#include "standsimulator.h"

#include "core/link/timescale.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace provixm::standsim;

namespace {

// Socket pair that carries a signal into the event loop: onSignal writes to element 0, and a
// notifier in main watches element 1. It is global because a signal handler gets no context
// pointer.
int signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions. write is one and QCoreApplication::quit is
// not, so the handler sends a byte and the event loop does the quitting.
void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &b, 1);
}

// Ends the process with status 2. Since it never returns, code after a failed check can use the
// parsed value without an else branch.
[[noreturn]] void fail(const QString& message) {
    fprintf(stderr, "provixm-standsim: %s\n", message.toLocal8Bit().constData());
    std::exit(2);
}

// "1:0.2,2:-0.5,3:0.4": a number per place.
std::array<double, 4> placeNumbers(const QString& text, const char* option) {
    // Index 0 stays unused so that a place number is its own index: "1:0.2,2:-0.5" gives {0, 0.2,
    // -0.5, 0}. Places left out keep 0, and a place named twice keeps its last value.
    std::array<double, 4> v{0, 0, 0, 0};
    for (const QString& item : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList kv = item.split(':');
        bool okPlace = false, okValue = false;
        // value() gives an empty string for a missing part, and that fails to convert, so "2"
        // without a colon is rejected with no out-of-range access.
        const int place = kv.value(0).trimmed().toInt(&okPlace);
        const double value = kv.value(1).trimmed().toDouble(&okValue);
        if (kv.size() != 2 || !okPlace || !okValue || place < 1 || place > 3)
            fail(QStringLiteral("--%1 expects place:value pairs, e.g. 1:0.2,2:-0.5").arg(option));
        v[place] = value;
    }
    return v;
}

// "1,3" or "13": the places named.
std::array<bool, 4> placeSet(const QString& text, const char* option) {
    // Both "13" and "1,3" give {false, true, false, true}; empty text names no place, which is the
    // default of --creep-pulse.
    std::array<bool, 4> v{false, false, false, false};
    for (QChar c : text) {
        if (c == ',' || c == ' ')
            continue;
        if (c < '1' || c > '3')
            fail(QStringLiteral("--%1 expects places 1 to 3, e.g. 1,3").arg(option));
        v[c.digitValue()] = true;
    }
    return v;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("provixm-standsim");

    QCommandLineParser p;
    p.setApplicationDescription(
        "Simulated ProvixM stand controller. Prints the device to open on its first line.");
    p.addHelpOption();
    // Registers one option. Without a value name it is a plain flag, read with isSet; without a
    // default, value() gives an empty string when the option is absent.
    auto opt = [&](const char* name, const char* help, const char* value = nullptr,
                   const char* def = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help));
        if (value)
            o.setValueName(QString::fromLatin1(value));
        if (def)
            o.setDefaultValue(QString::fromLatin1(def));
        p.addOption(o);
    };
    opt("link", "Also make a symlink to the pty's slave at PATH.", "PATH");
    opt("device", "Serve a serial device instead of a new pty.", "DEV");
    opt("seed", "Seed of the scatter and of the line faults.", "N", "1");
    opt("time-scale", "Factor on every measuring period (0.01: 100 times faster).", "X", "1");
    opt("mode-byte", "First byte of the type-12 mode report.", "C", "7");
    opt("errors", "Meter error per place, e.g. 1:0.2,2:-0.5,3:0.4.", "LIST");
    opt("scatter", "Standard deviation added to every error, %.", "X", "0");
    opt("settings-shift",
        "Added to every error times (2 - |KM|) x I%/100 x U%/100, so values show their settings.",
        "X", "0");
    opt("energy-steps", "Reports of an energy output; the last is its end (1: the end alone).",
        "N", "5");
    opt("energy-burst", "Send all reports of an energy output at once.");
    opt("places", "Places that hold a meter and report.", "LIST", "1,2,3");
    opt("place-error", "An error code a place reports instead of its value, e.g. 2:8.", "LIST");
    opt("sens-pulse", "Places that pulse in the sensitivity test.", "LIST", "1,2,3");
    opt("creep-pulse", "Places that pulse (creep) in the creep test.", "LIST", "");
    opt("script", "Timed scenario actions (see README).", "FILE");
    opt("state-file", "Write the stand's state as JSON to FILE after every change.", "FILE");
    opt("silent", "Never answer.");
    opt("silent-after", "Stop answering MS milliseconds after start.", "MS");
    opt("garble", "Probability that a sent byte is garbled.", "P", "0");
    opt("drop", "Probability that a sent byte is lost.", "P", "0");
    opt("verbose", "Log every byte received and message sent on stderr.");
    // Ends the program by itself on --help or an unknown option, so the code below sees only known
    // options.
    p.process(app);

    StandSimulator::Options o;
    o.Link = p.value("link");
    o.Device = p.value("device");
    bool ok = false;
    o.Results.Seed = p.value("seed").toULongLong(&ok);
    if (!ok)
        fail("--seed expects a non-negative integer");
    o.TimeScale = p.value("time-scale").toDouble(&ok);
    if (!ok || !provixm::link::TimeScale::valid(o.TimeScale))
        fail("--time-scale expects a positive number");
    const QByteArray mode = p.value("mode-byte").toLatin1();
    if (mode.size() != 1)
        fail("--mode-byte expects one character");
    o.ModeByte = mode[0];
    o.Results.Errors = placeNumbers(p.value("errors"), "errors");
    o.Results.Scatter = p.value("scatter").toDouble(&ok);
    if (!ok || o.Results.Scatter < 0)
        fail("--scatter expects a non-negative number");
    o.Results.SettingsShift = p.value("settings-shift").toDouble(&ok);
    if (!ok || !std::isfinite(o.Results.SettingsShift))
        fail("--settings-shift expects a number");
    o.Results.EnergySteps = p.value("energy-steps").toInt(&ok);
    if (!ok || o.Results.EnergySteps < 1)
        fail("--energy-steps expects a positive integer");
    o.Results.EnergyBurst = p.isSet("energy-burst");
    o.Results.Places = placeSet(p.value("places"), "places");
    // The pair parser yields doubles, which are cut to integers here: "2:8" gives place 2 the code
    // 8. A place not named gets 0, which the result generator takes as "report the value".
    const auto codes = placeNumbers(p.value("place-error"), "place-error");
    for (int i = 1; i <= 3; ++i)
        o.Results.PlaceErrorCode[i] = int(codes[i]);
    o.Results.SensitivityPulse = placeSet(p.value("sens-pulse"), "sens-pulse");
    o.Results.CreepPulse = placeSet(p.value("creep-pulse"), "creep-pulse");
    o.StateFile = p.value("state-file");
    o.Verbose = p.isSet("verbose");

    if (p.isSet("script")) {
        QFile f(p.value("script"));
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        QString error;
        const auto actions = Scenario::parse(f.readAll(), &error);
        if (!actions)
            fail(error);
        o.Script = *actions;
    }
    // Command-line actions go in front of the script's, the last one added first: --silent with
    // --garble 0.1 gives Garble, Silent, then the script's own actions.
    auto at = [&](qint64 ms, ScenarioAction::Kind k, double prob = 0) {
        ScenarioAction a;
        a.AtMs = ms;
        a.What = k;
        a.Probability = prob;
        o.Script.prepend(a);
    };
    if (p.isSet("silent"))
        at(0, ScenarioAction::Kind::Silent);
    if (p.isSet("silent-after"))
        at(p.value("silent-after").toLongLong(), ScenarioAction::Kind::Silent);
    const double garble = p.value("garble").toDouble();
    const double drop = p.value("drop").toDouble();
    // The default probability 0 adds no action, so an undisturbed line needs no entry in the
    // script.
    if (garble > 0)
        at(0, ScenarioAction::Kind::Garble, garble);
    if (drop > 0)
        at(0, ScenarioAction::Kind::Drop, drop);

    // The pair and its notifier must exist before the handlers are installed, or onSignal would
    // write to descriptor -1. A signal that arrives before exec() waits as an unread byte and ends
    // the loop once it runs.
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        fail("cannot create the signal pipe");
    QSocketNotifier signalNotifier(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char b;
        // Takes the byte out of the socket; while it stayed unread the notifier would keep firing.
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &b, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    int rc = 0;
    {
        // The inner scope destroys the simulator while the application object still exists, and
        // before main returns. SIGTERM and SIGINT end exec() instead of the process, so they take
        // this path too.
        StandSimulator sim(o);
        QString error;
        if (!sim.start(&error))
            fail(error);
        printf("%s\n", sim.path().toLocal8Bit().constData());
        // Output to a pipe is buffered in full, so without the flush a parent process waiting for
        // the device path would not get it while the loop runs.
        fflush(stdout);
        rc = app.exec();
    } // the simulator removes its link here
    return rc;
}
