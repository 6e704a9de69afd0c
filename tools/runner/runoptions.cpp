#include "runoptions.h"

#include "execution/sourcelimits.h"
#include "link/timescale.h"
#include "reports/archivewriter.h"

#include <QCommandLineParser>
#include <QLocale>

namespace provixm::runner {

namespace {

constexpr int kArchiveNumberLength = reports::ArchiveWriter::NumberLength;

std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<std::array<double, 3>> triple(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return std::nullopt;
    std::array<double, 3> out{};
    for (int i = 0; i < 3; ++i) {
        const auto v = number(parts[i]);
        if (!v)
            return std::nullopt;
        out[i] = *v;
    }
    return out;
}

} // namespace

QString RunOptions::Usage() {
    return QStringLiteral(
        "usage: provixm-run --port DEVICE --type TYPE --program PROGRAM --places 1,2,3\n"
        "                   [--db FILE] [--regime meter-error|converter] "
        "[--telemetry low|high]\n"
        "                   [--warmup SECONDS,PERCENT_U,PERCENT_I] [--delay SECONDS]\n"
        "                   [--readings-before A,B,C] [--readings-after A,B,C] "
        "[--answer yes|no]\n"
        "                   [--time-scale X] [--json FILE]\n"
        "                   [--numbers N1,N2,N3] [--archive] "
        "[--protocol TEMPLATE --pdf FILE]...\n");
}

std::optional<RunOptions> RunOptions::Parse(const QStringList& arguments, QString* error) {
    QCommandLineParser p;
    const QStringList valued{
        "port",           "type",      "program",    "places", "db",
        "regime",         "telemetry", "warmup",     "delay",  "readings-before",
        "readings-after", "answer",    "time-scale", "json",   "numbers",
        "protocol",       "pdf"};
    for (const QString& name : valued)
        p.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    p.addOption(QCommandLineOption(QStringLiteral("help")));
    p.addOption(QCommandLineOption(QStringLiteral("archive")));
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!p.parse(arguments))
        return fail(p.errorText());
    if (!p.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument: ") + p.positionalArguments().first());
    if (p.isSet(QStringLiteral("help")))
        return fail(QString());

    RunOptions o;
    for (const char* required : {"port", "type", "program", "places"})
        if (!p.isSet(QString::fromLatin1(required)))
            return fail(QStringLiteral("--%1 is required").arg(QLatin1String(required)));
    o.Port = p.value(QStringLiteral("port"));
    o.Type = p.value(QStringLiteral("type"));
    o.Program = p.value(QStringLiteral("program"));
    for (const QString& place : p.value(QStringLiteral("places")).split(QLatin1Char(','))) {
        bool ok = false;
        const int n = place.trimmed().toInt(&ok);
        if (!ok || n < 1 || n > 3)
            return fail(QStringLiteral("--places takes places 1 to 3, such as 1,2,3"));
        o.Places[n - 1] = true;
    }
    if (p.isSet(QStringLiteral("db")))
        o.Db = p.value(QStringLiteral("db"));
    if (p.isSet(QStringLiteral("regime"))) {
        const QString r = p.value(QStringLiteral("regime"));
        if (r == QLatin1String("meter-error"))
            o.Regime = 1;
        else if (r == QLatin1String("converter"))
            o.Regime = 2;
        else
            return fail(QStringLiteral("--regime is meter-error or converter"));
    }
    if (p.isSet(QStringLiteral("telemetry"))) {
        const QString t = p.value(QStringLiteral("telemetry"));
        if (t == QLatin1String("low"))
            o.Telemetry = 0;
        else if (t == QLatin1String("high"))
            o.Telemetry = 1;
        else
            return fail(QStringLiteral("--telemetry is low or high"));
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
        o.WarmUpSeconds = int((*w)[0]);
        o.WarmUpPercentU = (*w)[1];
        o.WarmUpPercentI = (*w)[2];
    }
    if (p.isSet(QStringLiteral("delay"))) {
        bool ok = false;
        const int d = p.value(QStringLiteral("delay")).toInt(&ok);
        if (!ok || d < 1 || d > 30)
            return fail(QStringLiteral("--delay takes 1 to 30 seconds"));
        o.DelaySeconds = d;
    }
    for (auto [name, target] : {std::pair{"readings-before", &o.ReadingsBefore},
                                std::pair{"readings-after", &o.ReadingsAfter}}) {
        if (!p.isSet(QString::fromLatin1(name)))
            continue;
        *target = triple(p.value(QString::fromLatin1(name)));
        if (!*target)
            return fail(QStringLiteral("--%1 takes three readings A,B,C").arg(QLatin1String(name)));
    }
    if (p.isSet(QStringLiteral("answer"))) {
        const QString a = p.value(QStringLiteral("answer"));
        if (a != QLatin1String("yes") && a != QLatin1String("no"))
            return fail(QStringLiteral("--answer is yes or no"));
        o.Answer = a == QLatin1String("yes");
    }
    if (p.isSet(QStringLiteral("time-scale"))) {
        const auto x = number(p.value(QStringLiteral("time-scale")));
        if (!x || !link::TimeScale::Valid(*x) || *x > 100)
            return fail(QStringLiteral("--time-scale takes a factor above 0"));
        o.TimeScale = *x;
    }
    o.Json = p.value(QStringLiteral("json"));

    if (p.isSet(QStringLiteral("numbers"))) {
        const QStringList numbers = p.value(QStringLiteral("numbers")).split(QLatin1Char(','));
        if (numbers.size() > 3)
            return fail(QStringLiteral("--numbers takes up to three meter numbers N1,N2,N3"));
        for (int i = 0; i < numbers.size(); ++i)
            o.Numbers[i] = numbers[i].trimmed();
    }
    o.Archive = p.isSet(QStringLiteral("archive"));
    const QStringList templates = p.values(QStringLiteral("protocol"));
    const QStringList pdfs = p.values(QStringLiteral("pdf"));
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
            if (!o.Places[n - 1])
                continue;
            if (o.Numbers[n - 1].isEmpty())
                return fail(QStringLiteral("--numbers: no meter number for place %1 "
                                           "(--archive and --protocol need one per place)")
                                .arg(n));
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
