#pragma once

#include "session/operatorinterface.h"

// Answers every dialog at once: boxes are closed, questions get the scripted answer and the
// readings dialog gives fixed readings or is cancelled.
class QuietOperator : public provixm::session::OperatorInterface {
public:
    void showMessage(const QString&) override {}
    void showError(const QString&, const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return yes; }
    std::optional<std::array<double, 3>> askReadings(const QString&) override {
        if (!readings)
            return std::nullopt;
        return std::array<double, 3>{1.5, 2.5, 3.5};
    }

    bool yes = false;
    bool readings = false;
};
