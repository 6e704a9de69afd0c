/*
 * Answers a session's questions from prepared options first, then from the terminal, and with
 * neither falls back to a fixed reply: no for the yes/no questions, no readings for the registers.
 * Each message and question is added to the log before any answer is sought, so the log is
 * complete however the answer came about. Output goes through the print_ callback, while input is
 * read directly from stdin.
 */
#include "terminaloperator.h"

#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace provixm::runner {

TerminalOperator::TerminalOperator(Answers answers, std::function<void(const QString&)> print)
    : answers_(std::move(answers)), print_(std::move(print)) {}

// Tests the input, not the output: with stdin redirected nothing is asked, even if the output is
// on a screen.
bool TerminalOperator::interactive() {
    return ::isatty(STDIN_FILENO) != 0;
}

// Reading the answer here blocks the front end's loop only while the operator types, as a
// modal box would.
QString TerminalOperator::readLine() {
    // At the end of input this returns a null string, which the yes/no questions take as no.
    QTextStream in(stdin);
    return in.readLine();
}

void TerminalOperator::showMessage(const QString& text, const QString& caption,
                                   session::MessageIcon icon) {
    // The application's own boxes are told by their text alone; the others name their caption.
    const bool plain = icon == session::MessageIcon::None && caption == ApplicationTitle;
    const QString line = plain ? text : caption + QStringLiteral(": ") + text;
    log_ << line;
    print_(QStringLiteral("» ") + line);
}

bool TerminalOperator::askYesNo(const QString& text, const QString& caption, session::MessageIcon) {
    log_ << text;
    // One prepared answer serves every question asked through here, and it wins even when someone
    // is at the terminal.
    if (answers_.YesNo) {
        print_(QStringLiteral("? %1 %2 — %3")
                   .arg(caption, text,
                        *answers_.YesNo ? QStringLiteral("да") : QStringLiteral("нет")));
        return *answers_.YesNo;
    }
    if (!interactive()) {
        print_(QStringLiteral("? %1 %2 — нет (нет ответа в параметрах)").arg(caption, text));
        return false;
    }
    print_(QStringLiteral("? %1 %2 [да/нет]: ").arg(caption, text));
    const QString a = readLine().trimmed().toLower();
    // Only the first letter counts, after trimming and lowering: "Yes", "y" and "Да" agree, while
    // anything else, an empty line included, declines.
    return a.startsWith(QLatin1Char('y')) || a.startsWith(QStringLiteral("д"));
}

bool TerminalOperator::confirmExpiredReference(const QString& text) {
    log_ << text;
    // Only true settles the question; false is not a refusal but leads on to the terminal.
    if (answers_.AcceptExpiredReference) {
        print_(QStringLiteral("? %1 — да (--accept-expired-reference)").arg(text));
        return true;
    }
    // Nobody at the terminal decides it: the start is refused as without the laboratory's leave.
    if (!interactive()) {
        print_(QStringLiteral("? %1 — нет (без --accept-expired-reference поверка не "
                              "начинается)")
                   .arg(text));
        return false;
    }
    print_(QStringLiteral("? %1 [да/нет]: ").arg(text));
    const QString a = readLine().trimmed().toLower();
    return a.startsWith(QLatin1Char('y')) || a.startsWith(QStringLiteral("д"));
}

std::optional<std::array<double, 3>>
TerminalOperator::askReadings(const session::ReadingsRequest& request) {
    const QString& moment = request.Moment;
    log_ << QStringLiteral("Ввод показаний ") + moment;
    // The wording of Moment picks the set: text containing "перед" takes the readings before, any
    // other text those after. Changing that wording elsewhere would change the choice here.
    const bool before = moment.contains(QStringLiteral("перед"));
    const auto& given = before ? answers_.ReadingsBefore : answers_.ReadingsAfter;
    auto show = [](const std::array<double, 3>& r) {
        return QStringLiteral("%1, %2, %3")
            .arg(r[0], 0, 'f', 4)
            .arg(r[1], 0, 'f', 4)
            .arg(r[2], 0, 'f', 4);
    };
    if (given) {
        print_(QStringLiteral("? Показания отсчетных устройств %1: %2").arg(moment, show(*given)));
        return *given;
    }
    if (!interactive()) {
        // Nobody can read the registers: the counting device is not judged.
        print_(QStringLiteral("? Показания отсчетных устройств %1: не заданы, счетное "
                              "устройство не оценивается")
                   .arg(moment));
        return std::nullopt;
    }
    // Asks again until three values are accepted. The comma separates places, so decimals need a
    // point: "1.5,2.5,3.5" splits into three parts, while "1,5,2,5,3,5" gives six and is turned
    // down.
    for (;;) {
        print_(QStringLiteral("? Введите показания отсчетных устройств в кВт*ч %1, %2 (1,2,3): ")
                   .arg(moment, request.Tariff));
        const QStringList parts = readLine().split(QLatin1Char(','));
        if (parts.size() == 3) {
            if (const auto r = session::AcceptMeterReadings({parts[0], parts[1], parts[2]}))
                return *r;
        }
        print_(QStringLiteral("» ") + session::InvalidReadingsText);
    }
}

} // namespace provixm::runner
