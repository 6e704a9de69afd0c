/*
 * Decides whether an automatic verification may start, judging by the reference standards in use
 * in the database. mayStart() settles expired standards first, by a refusal or by one question
 * each, and then warns of certificates about to end. Accepted standards are left in the session's
 * ExpiredReferencesAccepted list for the test that follows.
 */
#include "core/execution/referencecheck.h"

#include "core/data/audittrail.h"
#include "core/data/referencestandards.h"
#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"
#include "core/data/tdm.h"
#include "core/session/session.h"

namespace provixm::execution {

namespace keys = data::settingkeys;

ReferenceCheck::ReferenceCheck(data::TDM& tdm, data::SettingsAccessor& settings,
                               session::Session& session)
    : tdm_(tdm), settings_(settings), session_(session) {}

QString ReferenceCheck::accountName() {
    return data::AuditTrail::OsUser();
}

QString ReferenceCheck::questionText(const QString& expired) {
    return expired + QStringLiteral(". Продолжить поверку с этим эталоном?");
}

bool ReferenceCheck::mayStart(const QDate& today) {
    const QList<data::ReferenceStandard> inUse = data::ReferenceStandards::InUse(tdm_.database());
    // Emptied ahead of the first return, so that decisions made for an earlier start cannot go
    // with this one.
    session_.ExpiredReferencesAccepted.clear();
    const QList<data::ReferenceStandard> expired = data::ReferenceStandards::Expired(inUse, today);
    // The setting counts as false when it is absent, so asking has to be switched on; otherwise
    // one message names all the expired standards together.
    if (!expired.isEmpty() &&
        !settings_.ReadBool(keys::laboratory, keys::ReferenceExpiredAsk, false)) {
        session_.ui().showMessage(data::ReferenceStandards::ExpiredText(expired, today));
        return false;
    }
    // The laboratory lets the operator decide, standard by standard; the decision goes with the
    // test.
    for (data::ReferenceStandard s : expired) {
        const QString text = data::ReferenceStandards::ExpiredText({s}, today);
        if (!session_.ui().confirmExpiredReference(questionText(text))) {
            // One "no" cancels the whole start, so earlier answers go too: yes, yes, no leaves the
            // list empty.
            session_.ExpiredReferencesAccepted.clear();
            return false;
        }
        // s is a copy, so the account and the UTC time are recorded in the session's list and not
        // in the list read from the database.
        s.ExpiredAcceptedBy = accountName();
        s.ExpiredAcceptedAt = QDateTime::currentDateTimeUtc();
        session_.ExpiredReferencesAccepted.append(s);
    }
    const int days = settings_.ReadInteger(keys::laboratory, keys::ReferenceWarningDays, 30);
    const QString ending = data::ReferenceStandards::EndingText(inUse, today, days);
    const QString day = today.toString(Qt::ISODate);
    // The ISO text of the day is compared, so a second start on the same day stays quiet. This
    // warning does not hold up the start.
    if (!ending.isEmpty() &&
        settings_.ReadString(keys::laboratory, keys::ReferenceWarnedOn) != day) {
        settings_.WriteString(keys::laboratory, keys::ReferenceWarnedOn, day);
        session_.ui().showMessage(ending, QStringLiteral("Предупреждение"),
                                  session::MessageIcon::Warning);
    }
    return true;
}

} // namespace provixm::execution
