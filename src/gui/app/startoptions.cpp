/*
 * Turns the argument list into a StartOptions value or a reason for refusal, without printing or
 * exiting itself; main prints that reason with the usage text and ends with status 2.
 */
#include "gui/app/startoptions.h"

#include "core/link/timescale.h"

#include <QCommandLineParser>
#include <QLocale>

namespace provixm::gui {

QString StartOptions::Usage() {
    return QStringLiteral(
        "usage: provixm [--time-scale X]\n"
        "  --time-scale X  factor on every wait of the program, above 0 and at most 100;\n"
        "                  for demonstrations and tests with the stand simulator only\n"
        "                  (a real stand always runs at 1)\n");
}

std::optional<StartOptions> StartOptions::Parse(const QStringList& arguments, QString* error) {
    QCommandLineParser p;
    const QCommandLineOption scale(QStringLiteral("time-scale"), QString(), QStringLiteral("X"));
    p.addOption(scale);
    StartOptions o;
    // parse only reports a failure, where process would end the program on the spot. The first
    // entry of the list is taken as the program name and skipped.
    if (!p.parse(arguments)) {
        *error = p.errorText();
        return std::nullopt;
    }
    if (!p.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: ") + p.positionalArguments().first();
        return std::nullopt;
    }
    if (p.isSet(scale)) {
        bool ok = false;
        const double x = QLocale::c().toDouble(p.value(scale), &ok);
        // The upper limit is inclusive: 100 is accepted and 100.5 refused.
        if (!ok || !link::TimeScale::valid(x) || x > 100) {
            *error = QStringLiteral("--time-scale takes a factor above 0 and at most 100");
            return std::nullopt;
        }
        // Without the option TimeScale keeps its default of 1.0.
        o.TimeScale = x;
    }
    return o;
}

} // namespace provixm::gui
