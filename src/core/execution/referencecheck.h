#pragma once

#include <QDate>
#include <QString>

namespace provixm::data {
class SettingsAccessor;
class TDM;
} // namespace provixm::data
namespace provixm::session {
class Session;
}

namespace provixm::execution {

// Before an automatic verification starts: a reference standard in use past its certificate
// refuses the start (or, where the laboratory allows, asks whether to go on), one whose certificate
// ends within the laboratory's warning days (30 unless set) is named to the operator once a day.
class ReferenceCheck {
public:
    ReferenceCheck(data::TDM& tdm, data::SettingsAccessor& settings, session::Session& session);

    // False when the start is refused; the operator has been told why. With the laboratory's
    // ReferenceExpiredAsk set, an expired standard is a question instead, and a "yes" is kept in
    // the session for the test's archived copy.
    bool mayStart(const QDate& today = QDate::currentDate());

    // "<refusal text>. Продолжить поверку с этим эталоном?"
    static QString questionText(const QString& expired);
    // The account the operator is logged in with, which the decision names.
    static QString accountName();

private:
    data::TDM& tdm_;
    data::SettingsAccessor& settings_;
    session::Session& session_;
};

} // namespace provixm::execution
