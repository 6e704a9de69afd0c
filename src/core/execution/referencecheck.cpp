#include "execution/referencecheck.h"

#include "data/referencestandards.h"
#include "data/settingkeys.h"
#include "data/settingsaccessor.h"
#include "data/tdm.h"
#include "session/session.h"

namespace provixm::execution {

namespace keys = data::settingkeys;

ReferenceCheck::ReferenceCheck(data::TDM& tdm, data::SettingsAccessor& settings,
                               session::Session& session)
    : tdm_(tdm), settings_(settings), session_(session) {}

bool ReferenceCheck::MayStart(const QDate& today) {
    const QList<data::ReferenceStandard> inUse = data::ReferenceStandards::InUse(tdm_.database());
    if (const QString expired = data::ReferenceStandards::ExpiredText(inUse, today);
        !expired.isEmpty()) {
        session_.ui().showMessage(expired);
        return false;
    }
    const int days = settings_.ReadInteger(keys::laboratory, keys::ReferenceWarningDays, 30);
    const QString ending = data::ReferenceStandards::EndingText(inUse, today, days);
    const QString day = today.toString(Qt::ISODate);
    if (!ending.isEmpty() &&
        settings_.ReadString(keys::laboratory, keys::ReferenceWarnedOn) != day) {
        settings_.WriteString(keys::laboratory, keys::ReferenceWarnedOn, day);
        session_.ui().showMessage(ending, QStringLiteral("Предупреждение"),
                                  session::MessageIcon::Warning);
    }
    return true;
}

} // namespace provixm::execution
