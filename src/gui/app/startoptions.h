#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace provixm::gui {

// What the desktop program takes from its command line. Production runs without any option;
// `--time-scale` is for demonstrations and tests against the stand simulator only, so that the
// program's own waits keep pace with a simulator run at the same factor.
struct StartOptions {
    double TimeScale = 1.0;

    // Nullopt and the reason when an option is wrong; the program then does not start.
    static std::optional<StartOptions> Parse(const QStringList& arguments, QString* error);
    static QString Usage();
};

} // namespace provixm::gui
