#pragma once

#include "core/session/operatorinterface.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace provixm::testsupport {

// The operator of every test: each box, question and readings dialog is recorded with its
// caption and icon, and answered from the script.
class ScriptedOperator : public session::OperatorInterface {
public:
    struct Box {
        QString text;
        QString caption;
        session::MessageIcon icon = session::MessageIcon::None;
    };

    // Every message box and every question, in order.
    std::vector<Box> boxes;
    std::vector<Box> asked;
    // Every readings dialog as it was shown.
    std::vector<session::ReadingsRequest> readingRequests;

    // Texts of the boxes that are not error boxes; error boxes as "caption: text"; question
    // texts; the moment line of each readings dialog.
    QStringList messages;
    QStringList errors;
    QStringList questions;
    QStringList readingMoments;
    // All of it in the order the operator saw it.
    QStringList log;

    // The answer to every question.
    bool yes = true;
    // The readings typed before "Далее" (before and after a counting device test, or for
    // both); none: "Далее" with the editors as they were shown.
    std::optional<std::array<double, 3>> before;
    std::optional<std::array<double, 3>> after;
    std::optional<std::array<double, 3>> readings;
    // Nobody at hand to enter the readings before, or after, a counting device test.
    bool noReadingsBefore = false;
    bool noReadingsAfter = false;
    // The line typed into every text question; none: cancelled.
    std::optional<QString> typed = QStringLiteral("проверка");
    // Sees the text of each box as it is shown.
    std::function<void(const QString&)> onMessage;

    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString& caption,
                     session::MessageIcon icon) override;
    bool askYesNo(const QString& text, const QString& caption, session::MessageIcon icon) override;
    std::optional<std::array<double, 3>>
    askReadings(const session::ReadingsRequest& request) override;
    std::optional<QString> askText(const QString& text, const QString& caption) override;

    // How often the operator saw this text.
    int count(const QString& text) const { return int(log.count(text)); }
};

} // namespace provixm::testsupport
