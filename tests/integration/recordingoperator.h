#pragma once

#include "session/operatorinterface.h"

#include <QStringList>

namespace provixm::integration {

// Records what the core tells or asks the operator; questions get a fixed answer.
class RecordingOperator : public session::OperatorInterface {
public:
    void showMessage(const QString& text) override { messages << text; }
    void showError(const QString& text, const QString& caption) override {
        messages << caption + ": " + text;
    }
    bool askYesNo(const QString& text, const QString&) override {
        questions << text;
        return answerYes;
    }
    std::optional<std::array<double, 3>> askReadings(const QString& caption) override {
        questions << caption;
        return readings;
    }

    QStringList messages;
    QStringList questions;
    bool answerYes = true;
    std::optional<std::array<double, 3>> readings = std::array<double, 3>{0, 0, 0};
};

} // namespace provixm::integration
