#pragma once

#include "session/operatorinterface.h"

#include <QStringList>
#include <functional>

namespace provixm::runner::test {

// The operator of an end-to-end test: every message recorded, readings and answers given in
// advance; a hook sees each message as it is shown.
class ScriptedOperator : public session::OperatorInterface {
public:
    QStringList messages;
    std::array<double, 3> before{};
    std::array<double, 3> after{};
    bool yes = false;
    std::function<void(const QString&)> onMessage;

    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString& caption,
                     session::MessageIcon icon) override {
        if (icon == session::MessageIcon::Error) {
            messages << caption + QStringLiteral(": ") + text;
            return;
        }
        messages << text;
        if (onMessage)
            onMessage(text);
    }
    bool askYesNo(const QString& text, const QString&, session::MessageIcon) override {
        messages << text;
        return yes;
    }
    std::array<double, 3> askReadings(const session::ReadingsRequest& request) override {
        messages << request.Moment;
        return request.Moment.contains(QStringLiteral("перед")) ? before : after;
    }

    int count(const QString& text) const { return int(messages.count(text)); }
};

} // namespace provixm::runner::test
