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

    void showMessage(const QString& text) override {
        messages << text;
        if (onMessage)
            onMessage(text);
    }
    void showError(const QString& text, const QString& caption) override {
        messages << caption + QStringLiteral(": ") + text;
    }
    bool askYesNo(const QString& text, const QString&) override {
        messages << text;
        return yes;
    }
    std::optional<std::array<double, 3>> askReadings(const QString& caption) override {
        messages << caption;
        return caption.contains(QStringLiteral("перед")) ? before : after;
    }

    int count(const QString& text) const { return int(messages.count(text)); }
};

} // namespace provixm::runner::test
