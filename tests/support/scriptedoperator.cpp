/*
 * Answers the program's dialogs from preset fields without waiting for anyone. Each call is
 * recorded before its answer is chosen, so refused questions and cancelled dialogs show up in the
 * lists too.
 */
#include "scriptedoperator.h"

namespace provixm::testsupport {

void ScriptedOperator::showMessage(const QString& text, const QString& caption,
                                   session::MessageIcon icon) {
    boxes.push_back({text, caption, icon});
    if (icon == session::MessageIcon::Error) {
        errors << caption + QStringLiteral(": ") + text;
        log << errors.last();
    } else {
        messages << text;
        log << text;
    }
    // Runs after recording, so the callback already finds this box in the lists.
    if (onMessage)
        onMessage(text);
}

bool ScriptedOperator::askYesNo(const QString& text, const QString& caption,
                                session::MessageIcon icon) {
    asked.push_back({text, caption, icon});
    questions << text;
    log << text;
    return yes;
}

std::optional<QString> ScriptedOperator::askText(const QString& text, const QString& caption) {
    asked.push_back({text, caption, session::MessageIcon::Question});
    questions << text;
    log << text;
    return typed;
}

std::optional<std::array<double, 3>>
ScriptedOperator::askReadings(const session::ReadingsRequest& request) {
    readingRequests.push_back(request);
    readingMoments << request.Moment;
    log << request.Moment;
    // A moment line without this word counts as after the test.
    const bool first = request.Moment.contains(QStringLiteral("перед"));
    if (first ? noReadingsBefore : noReadingsAfter)
        return std::nullopt;
    const auto& typed = first ? before : after;
    // The readings for this moment win over the shared ones, and those over the values shown: with
    // only `readings` set to {1, 2, 3}, both dialogs return {1, 2, 3}.
    return typed.value_or(readings.value_or(request.Previous));
}

} // namespace provixm::testsupport
