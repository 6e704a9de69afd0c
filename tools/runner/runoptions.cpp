/*
 * Turns the command line into a RunOptions value or a message. Parse() declares the options,
 * leaves early for --help and --discard-journal, refuses options of the other mode and reads what
 * both modes share. A manual measurement then ends in ParseManual(), which needs the telemetry
 * read before it; an automatic run goes on to the meter numbers, the archive and the protocol
 * pairs. The first problem found ends the parsing, so a half-filled result is not handed out.
 */
#include "runoptions.h"

#include "core/data/fieldcatalog.h"
#include "core/data/fieldinput.h"
#include "core/execution/sourcelimits.h"
#include "core/link/timescale.h"
#include "core/reports/archivewriter.h"
#include "core/session/meterreadings.h"

#include <QCommandLineParser>
#include <QLocale>
#include <cmath>

namespace provixm::runner {

namespace {

// Taken from the archive writer, so that the check of --numbers and the archive share one limit.
constexpr int kArchiveNumberLength = reports::ArchiveWriter::NumberLength;

// A finite decimal number: "nan" and "inf", which every range check would let through, are not.
std::optional<double> number(const QString& text) {
    return data::FieldInput::Number(text);
}

// Three numbers; one that is not finite is kept, for the field check to name its field.
std::optional<std::array<double, 3>> triple(const QString& text) {
    // Empty parts are kept by the split: "600,100," has three parts, and the last one fails as a
    // number instead of being passed over.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return std::nullopt;
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // The C locale reads a decimal point whatever the user's locale is, which leaves the comma
        // free as the separator.
        out[i] = QLocale::c().toDouble(parts[i].trimmed(), &ok);
        if (!ok)
            return std::nullopt;
    }
    return out;
}

// Parse() declares these options from this list and refuses them without --manual. A new manual
// option with a value belongs here; flags without a value are named in Parse() itself.
const QStringList kManualValued{"count",       "voltage", "current", "percent-u", "percent-i",
                                "phases",      "km",      "lc",      "frequency", "time",
                                "time-choice", "limits",  "energy",  "kalib"};
// The position is the number given to RegimeFromNumber(), so the order must stay: meter-error is 1
// and converter is 2, the two an automatic run accepts.
const QStringList kRegimes{"power", "meter-error", "converter", "calibrator", "energy"};
// The position is the index into Phases, so IA switches element 3.
const QStringList kPhases{"UA", "UB", "UC", "IA", "IB", "IC"};

// The value of a manual option within the range of its field, the one the edit of the manual
// panel takes; the message when it is not.
QString ranged(const QCommandLineParser& p, const char* name, const data::FieldRule& rule,
               double& target) {
    // An option left out is no error, and the target keeps the value it came with.
    if (!p.isSet(QString::fromLatin1(name)))
        return {};
    // Rounded to the field's decimals as the panel rounds it; beyond the range refused, not
    // brought to its end: nobody is there to see the value change.
    data::FieldRule strict = rule;
    strict.outside = data::OutsideRange::Refuse;
    const auto v = number(p.value(QString::fromLatin1(name)));
    // Settled before the range check, so the number checked is the very one stored. The 0 only
    // fills in for text that is no number, which the next line refuses.
    const double settled = v ? strict.Settle(*v) : 0;
    if (!v || !strict.Contains(settled))
        return QStringLiteral("--%1 takes a number from %2 to %3")
            .arg(QLatin1String(name))
            .arg(rule.minimum)
            .arg(rule.maximum);
    target = settled;
    return {};
}

// For fields whose catalogue range applies as it is; --time passes a narrowed rule to the other
// overload.
QString ranged(const QCommandLineParser& p, const char* name, data::Field field, double& target) {
    return ranged(p, name, data::FieldCatalog::Rule(field), target);
}

// Fills the manual part of `o` and returns an empty string, or the message of the first problem.
// On a message `o` may be partly filled, and Parse() then drops it.
QString ParseManual(const QCommandLineParser& p, RunOptions& o) {
    RunOptions::Source& h = o.Hand;
    if (p.isSet(QStringLiteral("count"))) {
        bool ok = false;
        const int n = p.value(QStringLiteral("count")).toInt(&ok);
        // toInt() also fails on "2.5", so only whole numbers get through.
        if (!ok || n < 1)
            return QStringLiteral("--count takes a number of results from 1");
        o.Count = n;
    }
    // These two go through locals so that the fields in `h` are written only when the option was
    // given. `why` holds the first message, and the later steps are skipped once it is set.
    double voltage = 0;
    double current = 0;
    QString why = ranged(p, "voltage", data::Field::HandVoltage, voltage);
    if (why.isEmpty() && p.isSet(QStringLiteral("voltage")))
        h.Voltage = voltage;
    if (why.isEmpty())
        why = ranged(p, "current", data::Field::HandTok, current);
    if (why.isEmpty() && p.isSet(QStringLiteral("current")))
        h.Current = current;
    // ranged() writes a double while TimeS is an int. Starting from the present value lets an
    // absent --time give it back unchanged.
    double timeS = o.TimeS;
    const data::FieldRule& time = data::FieldCatalog::Rule(data::Field::HandTimeS);
    // The longest time depends on the telemetry, so Parse() must have read --telemetry before
    // this.
    const data::FieldRule timeRule =
        time.Within(time.minimum, data::FieldCatalog::TimeSMaximum(o.Telemetry));
    // The whole list is built before the loop starts, so every ranged() call has run and stored
    // its value by then. The loop only picks the first message, with the one for voltage or
    // current ahead of the others.
    for (const QString& w : {why, ranged(p, "percent-u", data::Field::HandPerU, h.PercentU),
                             ranged(p, "percent-i", data::Field::HandPerI, h.PercentI),
                             ranged(p, "km", data::Field::HandKM, h.Km),
                             ranged(p, "frequency", data::Field::HandFreq, h.Frequency),
                             ranged(p, "time", timeRule, timeS),
                             ranged(p, "energy", data::Field::HandEnergy, o.EnergyKWh)})
        if (!w.isEmpty())
            return w;
    o.TimeS = int(timeS);
    if (p.isSet(QStringLiteral("phases"))) {
        // The list replaces the default set instead of adding to it: "UA,IA" leaves only elements
        // 0 and 3 on.
        h.Phases.fill(false);
        for (const QString& phase : p.value(QStringLiteral("phases")).split(QLatin1Char(','))) {
            // Case and spaces do not matter, and empty parts are skipped, so an empty list
            // switches all six off.
            const int i = kPhases.indexOf(phase.trimmed().toUpper());
            if (i < 0 && !phase.trimmed().isEmpty())
                return QStringLiteral("--phases lists UA, UB, UC, IA, IB, IC");
            if (i >= 0)
                h.Phases[i] = true;
        }
    }
    if (p.isSet(QStringLiteral("lc"))) {
        const QString lc = p.value(QStringLiteral("lc")).toUpper();
        if (lc != QLatin1String("L") && lc != QLatin1String("C"))
            return QStringLiteral("--lc is L or C");
        h.LC = lc == QLatin1String("L") ? 1 : 2;
    } else if (h.Km != 1 && h.Km != -1) {
        // A power factor other than ±1 is inductive unless said otherwise, as the panel sets it.
        h.LC = 1;
    }
    h.ExternalSync = p.isSet(QStringLiteral("external-sync"));
    h.Fictive = p.isSet(QStringLiteral("fictive"));
    if (p.isSet(QStringLiteral("time-choice"))) {
        const QString t = p.value(QStringLiteral("time-choice"));
        if (t != QLatin1String("1") && t != QLatin1String("10"))
            return QStringLiteral("--time-choice is 1 or 10 seconds");
        // Stored as the position of the choice, not as seconds: 0 for 1 second, 1 for 10 seconds.
        o.TimeChoice = t == QLatin1String("10") ? 1 : 0;
    }
    if (p.isSet(QStringLiteral("limits"))) {
        // The upper limit comes first: "1.5,-1.5" gives ErrorMax 1.5 and ErrorMin -1.5. With any
        // other number of parts both values stay empty and the check below refuses them.
        const QStringList parts = p.value(QStringLiteral("limits")).split(QLatin1Char(','));
        const auto max = parts.size() == 2 ? number(parts[0]) : std::nullopt;
        const auto min = parts.size() == 2 ? number(parts[1]) : std::nullopt;
        using data::FieldCatalog;
        if (!max || !min || !FieldCatalog::Rule(data::Field::HandDop).Contains(*max) ||
            !FieldCatalog::Rule(data::Field::HandDopMin).Contains(*min))
            return QStringLiteral(
                "--limits takes MAX,MIN in %, MAX at most 100, MIN at least -100");
        o.ErrorMax = *max;
        o.ErrorMin = *min;
    }
    if (p.isSet(QStringLiteral("kalib"))) {
        const QString k = p.value(QStringLiteral("kalib"));
        if (k != QLatin1String("calculated") && k != QLatin1String("measured"))
            return QStringLiteral("--kalib is calculated or measured");
        o.Kalib = k == QLatin1String("measured") ? 1 : 0;
    }
    return {};
}

} // namespace

// Written by hand and not built from the parser's list, so a new option has to be added here as
// well.
QString RunOptions::Usage() {
    return QStringLiteral(
        "usage: provixm-run --port DEVICE --type TYPE --program PROGRAM --places 1,2,3\n"
        "                   [--db FILE] [--regime meter-error|converter] "
        "[--telemetry low|high]\n"
        "                   [--warmup SECONDS,PERCENT_U,PERCENT_I] [--delay SECONDS]\n"
        "                   [--readings-before A,B,C] [--readings-after A,B,C] "
        "[--answer yes|no]\n"
        "                   [--accept-expired-reference]\n"
        "                   [--time-scale X] [--reply-timeout SECONDS] [--json FILE]\n"
        "                   [--numbers N1,N2,N3] [--archive] "
        "[--protocol TEMPLATE --pdf FILE]...\n"
        "       provixm-run --port DEVICE --resume [the options above]\n"
        "       with accounts in the database: [--user NAME [--password-file FILE]] (the\n"
        "                   password from the terminal, or the file readable by its owner only)\n"
        "       provixm-run --discard-journal [--db FILE]\n"
        "       provixm-run --port DEVICE --type TYPE --places 1,2,3 --manual\n"
        "                   --regime power|meter-error|converter|calibrator|energy [--count N]\n"
        "                   [--voltage V] [--current A] [--percent-u P] [--percent-i P]\n"
        "                   [--phases UA,UB,UC,IA,IB,IC] [--km K] [--lc L|C] [--frequency HZ]\n"
        "                   [--external-sync] [--fictive] [--telemetry low|high|manual]\n"
        "                   [--time S] [--time-choice 1|10] [--limits MAX,MIN] [--energy KWH]\n"
        "                   [--kalib calculated|measured] [--db FILE] [--delay SECONDS]\n"
        "                   [--time-scale X] [--reply-timeout SECONDS] [--json FILE]\n");
}

// An empty result comes with a message in `error`, or with an empty one for --help; main() then
// prints the usage alone.
std::optional<RunOptions> RunOptions::Parse(const QStringList& arguments, QString* error) {
    QCommandLineParser p;
    const QStringList valued{
        "port",           "type",      "program",       "places", "db",
        "regime",         "telemetry", "warmup",        "delay",  "readings-before",
        "readings-after", "answer",    "time-scale",    "json",   "numbers",
        "protocol",       "pdf",       "reply-timeout", "user",   "password-file"};
    // The value name is what makes the parser expect a value; the flags below are declared without
    // one and take none.
    for (const QString& name : valued + kManualValued)
        p.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    for (const char* flag : {"help", "archive", "manual", "external-sync", "fictive", "resume",
                             "discard-journal", "accept-expired-reference"})
        p.addOption(QCommandLineOption(QString::fromLatin1(flag)));
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // parse() only reports a problem, whereas process() would print it and end the program by
    // itself.
    if (!p.parse(arguments))
        return fail(p.errorText());
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: ") + p.positionalArguments().first());
    // Looked at after the parser's own errors, so --help beside an unknown option still reports
    // that option.
    if (p.isSet(QStringLiteral("help")))
        return fail(QString());

    RunOptions o;
    o.User = p.value(QStringLiteral("user"));
    o.PasswordFile = p.value(QStringLiteral("password-file"));
    if (!o.PasswordFile.isEmpty() && o.User.isEmpty())
        return fail(QStringLiteral("--password-file needs --user"));
    o.Manual = p.isSet(QStringLiteral("manual"));
    o.Resume = p.isSet(QStringLiteral("resume"));
    // Leaves before the checks for required options, as this needs no port, type or places. The
    // login options are read above because main() checks the login on this path too.
    if (p.isSet(QStringLiteral("discard-journal"))) {
        o.DiscardJournal = true;
        if (p.isSet(QStringLiteral("db")))
            o.Db = p.value(QStringLiteral("db"));
        return o;
    }
    if (o.Resume && o.Manual)
        return fail(QStringLiteral("--resume continues an automatic verification, not --manual"));
    // A continued test takes its type, program and places from its journal.
    for (const char* required : {"port", "type", "places"})
        if (!p.isSet(QString::fromLatin1(required)) && (!o.Resume || qstrcmp(required, "port") == 0))
            return fail(QStringLiteral("--%1 is required").arg(QLatin1String(required)));
    // Checked apart from the other required options, since a manual measurement has no program.
    if (!o.Manual && !o.Resume && !p.isSet(QStringLiteral("program")))
        return fail(QStringLiteral("--program is required"));
    // An option of the other mode is refused instead of ignored, so the user learns that it would
    // have had no effect.
    if (o.Manual) {
        for (const char* program :
             {"program", "warmup", "readings-before", "readings-after", "answer", "numbers",
              "archive", "protocol", "pdf", "accept-expired-reference"})
            if (p.isSet(QString::fromLatin1(program)))
                return fail(QStringLiteral("--%1 is not for --manual").arg(QLatin1String(program)));
    } else {
        for (const QString& manual : kManualValued + QStringList{"external-sync", "fictive"})
            if (p.isSet(manual))
                return fail(QStringLiteral("--%1 needs --manual").arg(manual));
    }
    o.Port = p.value(QStringLiteral("port"));
    o.Type = p.value(QStringLiteral("type"));
    o.Program = p.value(QStringLiteral("program"));
    // With --resume both options may be left out, and these flags keep that apart from a value
    // that was given.
    o.PlacesGiven = p.isSet(QStringLiteral("places"));
    o.WarmUpGiven = p.isSet(QStringLiteral("warmup"));
    // The empty list matters for --resume: splitting an empty string yields one empty part, which
    // would be refused as a place.
    for (const QString& place : o.PlacesGiven ? p.value(QStringLiteral("places"))
                                                    .split(QLatin1Char(','))
                                              : QStringList{}) {
        bool ok = false;
        const int n = place.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 3)
            return fail(QStringLiteral("--places takes places 1 to 3, such as 1,2,3"));
        // Places count from 1 and the array from 0: "1,3" sets elements 0 and 2. A place named
        // twice changes nothing.
        o.Places[n - 1] = true;
    }
    if (p.isSet(QStringLiteral("db")))
        o.Db = p.value(QStringLiteral("db"));
    if (p.isSet(QStringLiteral("regime"))) {
        const QString r = p.value(QStringLiteral("regime"));
        const int tag = kRegimes.indexOf(r);
        // An unknown name gives -1, which is neither 1 nor 2, so an automatic run gets this
        // message for it as well.
        if (!o.Manual && tag != 1 && tag != 2)
            return fail(QStringLiteral("--regime is meter-error or converter"));
        if (tag < 0)
            return fail(QStringLiteral("--regime is power, meter-error, converter, calibrator or "
                                       "energy"));
        o.Regime = session::RegimeFromNumber(tag);
    } else if (o.Manual) {
        return fail(QStringLiteral("--manual needs --regime"));
    }
    if (p.isSet(QStringLiteral("telemetry"))) {
        const QString t = p.value(QStringLiteral("telemetry"));
        if (t == QLatin1String("low"))
            o.Telemetry = 0;
        else if (t == QLatin1String("high"))
            o.Telemetry = 1;
        else if (t == QLatin1String("manual") && o.Manual)
            o.Telemetry = 2;
        else
            return fail(o.Manual ? QStringLiteral("--telemetry is low, high or manual")
                                 : QStringLiteral("--telemetry is low or high"));
    }
    if (p.isSet(QStringLiteral("warmup"))) {
        const auto w = triple(p.value(QStringLiteral("warmup")));
        if (!w)
            return fail(QStringLiteral("--warmup takes SECONDS,PERCENT_U,PERCENT_I (0 to 3600 s)"));
        // The same ranges as the main window's warm-up fields: nothing else reaches the source.
        const QString why = execution::SourceLimits::CheckWarmup((*w)[0], (*w)[1], (*w)[2]);
        if (!why.isEmpty())
            return fail(QStringLiteral("--warmup: ") + why);
        o.WarmUp = true;
        // Converted after the range check, because turning nan or a far too large double into an
        // int is undefined in C++.
        o.WarmUpSeconds = int((*w)[0]);
        o.WarmUpPercentU = (*w)[1];
        o.WarmUpPercentI = (*w)[2];
    }
    if (p.isSet(QStringLiteral("delay"))) {
        bool ok = false;
        const int d = p.value(QStringLiteral("delay")).toInt(&ok);
        if (!ok || !data::FieldCatalog::Rule(data::Field::DelaySeconds).Contains(d))
            return fail(QStringLiteral("--delay takes 1 to 30 seconds"));
        o.DelaySeconds = d;
    }
    // The pairs carry the address of the field to fill, so one loop serves both options and the
    // message names the right one.
    for (auto [name, target] : {std::pair{"readings-before", &o.ReadingsBefore},
                                std::pair{"readings-after", &o.ReadingsAfter}}) {
        if (!p.isSet(QString::fromLatin1(name)))
            continue;
        // The readings dialog's own rule: three numbers, none of them empty.
        const QStringList parts = p.value(QString::fromLatin1(name)).split(QLatin1Char(','));
        // With another number of parts the target stays empty, and the test below refuses that
        // like readings the rule did not accept.
        if (parts.size() == 3)
            *target = session::AcceptMeterReadings({parts[0], parts[1], parts[2]});
        if (!*target)
            return fail(
                QStringLiteral("--%1 takes three readings A,B,C: ").arg(QLatin1String(name)) +
                session::InvalidReadingsText);
    }
    if (p.isSet(QStringLiteral("answer"))) {
        const QString a = p.value(QStringLiteral("answer"));
        if (a != QLatin1String("yes") && a != QLatin1String("no"))
            return fail(QStringLiteral("--answer is yes or no"));
        o.Answer = a == QLatin1String("yes");
    }
    if (p.isSet(QStringLiteral("time-scale"))) {
        const auto x = number(p.value(QStringLiteral("time-scale")));
        if (!x || !link::TimeScale::valid(*x) || *x > 100)
            return fail(QStringLiteral("--time-scale takes a factor above 0"));
        o.TimeScale = *x;
    }
    if (p.isSet(QStringLiteral("reply-timeout"))) {
        bool ok = false;
        const int t = p.value(QStringLiteral("reply-timeout")).toInt(&ok);
        if (!ok || t < 1 || t > 86400)
            return fail(QStringLiteral("--reply-timeout takes 1 to 86400 seconds"));
        o.ReplyTimeoutSeconds = t;
    }
    // Empty without --json, which OutputPaths::Check() takes as no such output.
    o.Json = p.value(QStringLiteral("json"));
    if (o.Manual) {
        const QString why = ParseManual(p, o);
        if (!why.isEmpty())
            return fail(why);
        return o;
    }

    if (p.isSet(QStringLiteral("numbers"))) {
        const QStringList numbers = p.value(QStringLiteral("numbers")).split(QLatin1Char(','));
        if (numbers.size() > 3)
            return fail(QStringLiteral("--numbers takes up to three meter numbers N1,N2,N3"));
        // The position is the place: ",A12" leaves place 1 without a number and gives A12 to place
        // 2.
        for (int i = 0; i < numbers.size(); ++i)
            o.Numbers[i] = numbers[i].trimmed();
    }
    o.Archive = p.isSet(QStringLiteral("archive"));
    o.AcceptExpiredReference = p.isSet(QStringLiteral("accept-expired-reference"));
    // Both lists keep the order of the command line, so the first template goes with the first PDF
    // file, however the options are mixed.
    const QStringList templates = p.values(QStringLiteral("protocol"));
    const QStringList pdfs = p.values(QStringLiteral("pdf"));
    // Equal sizes also keep pdfs[i] within its list in the loop below.
    if (templates.size() != pdfs.size())
        return fail(QStringLiteral("--protocol TEMPLATE and --pdf FILE go in pairs"));
    for (int i = 0; i < templates.size(); ++i) {
        if (templates[i].isEmpty() || pdfs[i].isEmpty())
            return fail(QStringLiteral("--protocol and --pdf take a file name"));
        o.Protocols.push_back({templates[i], pdfs[i]});
    }
    // The archive and the protocols name every meter in use; the archive holds 15 characters.
    if (o.Archive || !o.Protocols.empty()) {
        for (int n = 1; n <= 3; ++n) {
            // A number given for a place that is not in use is left unchecked.
            if (!o.Places[n - 1])
                continue;
            if (o.Numbers[n - 1].isEmpty())
                return fail(QStringLiteral("--numbers: no meter number for place %1 "
                                           "(--archive and --protocol need one per place)")
                                .arg(n));
            // The length counts only with --archive; a run that just prints protocols may use a
            // longer number.
            if (o.Archive && o.Numbers[n - 1].size() > kArchiveNumberLength)
                return fail(QStringLiteral("--numbers: the meter number of place %1 is longer "
                                           "than %2 characters, which the archive holds")
                                .arg(n)
                                .arg(kArchiveNumberLength));
        }
    }
    return o;
}

} // namespace provixm::runner
