#include "terminaloperator.h"

#include <QLocale>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace provixm::runner {

TerminalOperator::TerminalOperator(Answers answers, std::function<void(const QString&)> print)
    : answers_(std::move(answers)), print_(std::move(print)) {}

bool TerminalOperator::interactive() {
    return ::isatty(STDIN_FILENO) != 0;
}

// Reading the answer here blocks the front end's loop only while the operator types, as a
// modal box would.
QString TerminalOperator::readLine() {
    QTextStream in(stdin);
    return in.readLine();
}

void TerminalOperator::showMessage(const QString& text) {
    log_ << text;
    print_(QStringLiteral("» ") + text);
}

void TerminalOperator::showError(const QString& text, const QString& caption) {
    log_ << caption + QStringLiteral(": ") + text;
    print_(QStringLiteral("» ") + caption + QStringLiteral(": ") + text);
}

bool TerminalOperator::askYesNo(const QString& text, const QString& caption) {
    log_ << text;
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
    return a.startsWith(QLatin1Char('y')) || a.startsWith(QStringLiteral("д"));
}

std::optional<std::array<double, 3>> TerminalOperator::askReadings(const QString& caption) {
    log_ << QStringLiteral("Ввод показаний ") + caption;
    const bool before = caption.contains(QStringLiteral("перед"));
    const auto& given = before ? answers_.ReadingsBefore : answers_.ReadingsAfter;
    auto show = [](const std::array<double, 3>& r) {
        return QStringLiteral("%1, %2, %3")
            .arg(r[0], 0, 'f', 4)
            .arg(r[1], 0, 'f', 4)
            .arg(r[2], 0, 'f', 4);
    };
    if (given) {
        print_(QStringLiteral("? Показания отсчетных устройств %1: %2").arg(caption, show(*given)));
        return given;
    }
    if (!interactive()) {
        print_(QStringLiteral("? Показания отсчетных устройств %1: не заданы").arg(caption));
        return std::nullopt;
    }
    for (;;) {
        print_(QStringLiteral("? Введите показания отсчетных устройств в кВт*ч %1 (1,2,3): ")
                   .arg(caption));
        const QStringList parts = readLine().split(QLatin1Char(','));
        std::array<double, 3> r{};
        bool ok = parts.size() == 3;
        for (int i = 0; ok && i < 3; ++i)
            r[i] = QLocale::c().toDouble(parts[i].trimmed(), &ok);
        if (ok)
            return r;
        print_(QStringLiteral("» Введены недопустимые значения!"));
    }
}

} // namespace provixm::runner
