#pragma once

#include <QString>

namespace provixm::labarchive {

// A server statement failed: its SQLSTATE (empty when the connection itself broke) and the
// server's message.
class ServerFailure {
public:
    ServerFailure(QString state, QString text) : state_(std::move(state)), text_(std::move(text)) {}
    const QString& state() const { return state_; }
    const QString& text() const { return text_; }
    // Data exceptions (22) and integrity violations (23) come from the test itself: sending it
    // again would fail again. Anything else (connection, shutdown, missing table) may pass later.
    bool refusesTheTest() const {
        return state_.startsWith(QLatin1String("22")) || state_.startsWith(QLatin1String("23"));
    }
    bool duplicate() const { return state_ == QLatin1String("23505"); }

private:
    QString state_;
    QString text_;
};

} // namespace provixm::labarchive
