#pragma once

#include "core/session/operatorinterface.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace provixm::runner {

// The operator at a terminal: messages are printed, questions are answered from the command
// line's options or, when none is given and the input is a terminal, read from it.
class TerminalOperator : public session::OperatorInterface {
public:
    struct Answers {
        std::optional<bool> YesNo;
        std::optional<std::array<double, 3>> ReadingsBefore;
        std::optional<std::array<double, 3>> ReadingsAfter;
        // --accept-expired-reference: go on with a reference standard past its certificate
        // where the laboratory lets the operator decide. --answer does not decide that.
        bool AcceptExpiredReference = false;
    };

    // `print` writes one line for the operator (the progress line makes room for it).
    TerminalOperator(Answers answers, std::function<void(const QString&)> print);

    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString& caption,
                     session::MessageIcon icon) override;
    bool askYesNo(const QString& text, const QString& caption, session::MessageIcon icon) override;
    std::optional<std::array<double, 3>>
    askReadings(const session::ReadingsRequest& request) override;
    bool confirmExpiredReference(const QString& text) override;

    // Every message and question in the order shown.
    const QStringList& log() const { return log_; }

private:
    static bool interactive();
    static QString readLine();

    Answers answers_;
    std::function<void(const QString&)> print_;
    QStringList log_;
};

} // namespace provixm::runner
