#pragma once

#include <QDate>

namespace provixm::data {
class SettingsAccessor;
class TDM;
} // namespace provixm::data
namespace provixm::session {
class Session;
}

namespace provixm::execution {

// Before an automatic verification starts: a reference standard in use past its certificate
// refuses the start, one whose certificate ends within the laboratory's warning days (30 unless
// set) is named to the operator once a day.
class ReferenceCheck {
public:
    ReferenceCheck(data::TDM& tdm, data::SettingsAccessor& settings, session::Session& session);

    // False when the start is refused; the operator has been told why.
    bool MayStart(const QDate& today = QDate::currentDate());

private:
    data::TDM& tdm_;
    data::SettingsAccessor& settings_;
    session::Session& session_;
};

} // namespace provixm::execution
