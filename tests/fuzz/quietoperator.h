#pragma once

#include "core/session/operatorinterface.h"

// Answers every dialog at once: boxes are closed, questions get the scripted answer and the
// readings dialog gives fixed readings or is cancelled.
class QuietOperator : public provixm::session::OperatorInterface {
public:
    using provixm::session::OperatorInterface::showMessage;
    void showMessage(const QString&, const QString&, provixm::session::MessageIcon) override {}
    bool askYesNo(const QString&, const QString&, provixm::session::MessageIcon) override {
        return yes;
    }
    std::optional<std::array<double, 3>>
    askReadings(const provixm::session::ReadingsRequest& request) override {
        if (!readings)
            return request.Previous;
        return std::array<double, 3>{1.5, 2.5, 3.5};
    }

    bool yes = false;
    bool readings = false;
};
