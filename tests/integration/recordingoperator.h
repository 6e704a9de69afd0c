/*
 * Answers the core's calls at once from public fields that a test may set beforehand, and keeps
 * the texts in call order for checking afterwards.
 */
#pragma once

#include "session/operatorinterface.h"

#include <QStringList>

namespace provixm::integration {

// Records what the core tells or asks the operator; questions get a fixed answer.
class RecordingOperator : public session::OperatorInterface {
public:
    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString& caption,
                     session::MessageIcon icon) override {
        // Only errors carry their caption, as "caption: text"; other messages are kept bare.
        messages << (icon == session::MessageIcon::Error ? caption + ": " + text : text);
    }
    bool askYesNo(const QString& text, const QString&, session::MessageIcon) override {
        questions << text;
        return answerYes;
    }
    std::array<double, 3> askReadings(const session::ReadingsRequest& request) override {
        questions << request.Moment;
        // Zeros by default; resetting the optional returns the previous readings unchanged.
        return readings.value_or(request.Previous);
    }

    QStringList messages;
    QStringList questions;
    bool answerYes = true;
    std::optional<std::array<double, 3>> readings = std::array<double, 3>{0, 0, 0};
};

} // namespace provixm::integration
