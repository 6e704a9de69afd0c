/*
 * Lets a verifier sign an archived test once and gives the signature to the protocol. Sign goes
 * through a chain of checks, then stores the signer, the time and the seal's hash; Of reads them
 * back, Line and Dataset put them into printable form, and Unsign removes them. The hash ties the
 * signature to the state that was signed. The table is first needed by a signing that passes the
 * checks, so Of and Unsign take a missing table as unsigned.
 */
#include "core/reports/testsignoff.h"

#include "core/data/dbconnection.h"
#include "core/reports/archiveseal.h"
#include "core/reports/archiveverifier.h"
#include "core/reports/protocolcheckcode.h"
#include "core/reports/signrights.h"

#include <QSqlQuery>

namespace provixm::reports {

bool TestSignOff::Ensure(const QSqlDatabase& db, QString* error) {
    return data::DbConnection::Exec(
        db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS TSignOff (PMeasure INTEGER PRIMARY KEY, "
                       "PSigner TEXT NOT NULL, PSigned TEXT NOT NULL, PHash TEXT NOT NULL)"),
        {}, error);
}

std::optional<SignOff> TestSignOff::Sign(const QSqlDatabase& db, qint64 measure,
                                         const QString& signer, QString* error) {
    auto refuse = [&](const QString& why) -> std::optional<SignOff> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!SignRights::MaySign(db))
        return refuse(QStringLiteral("Подписывать протоколы может только поверитель."));
    if (signer.trimmed().isEmpty())
        return refuse(QStringLiteral("Не указан поверитель."));
    const std::optional<SealRow> seal = ArchiveSeal::Of(db, measure);
    if (!seal)
        return refuse(QStringLiteral("Испытание %1 не сохранено в архиве.").arg(measure));
    QString reason;
    // Holds the test against the hash sealed at archiving, so that data altered since then does
    // not get a signature.
    if (!ArchiveVerifier::Unchanged(db, measure, seal->hash, &reason))
        return refuse(QStringLiteral("Испытание %1 изменено после сохранения в архив: "
                                     "подписать нельзя.")
                          .arg(measure));
    // Gives a readable refusal that names the earlier signature; without it the primary key on
    // PMeasure would make the plain INSERT fail with a database error.
    if (const std::optional<SignOff> already = Of(db, measure))
        return refuse(
            QStringLiteral("Испытание %1 уже подписано: %2.").arg(measure).arg(Line(*already)));
    // The time is cut to whole seconds below because ISODate text has no milliseconds:
    // 12:30:45.678 becomes 12:30:45, and the value returned equals the one Of reads later.
    SignOff s{measure, signer.trimmed(), QDateTime::currentDateTimeUtc(), seal->hash};
    // Seconds are enough for a signature and keep the stored text plain.
    s.signedAt = s.signedAt.addMSecs(-s.signedAt.time().msec());
    if (!Ensure(db, error) ||
        !data::DbConnection::Exec(
            db,
            QStringLiteral(
                "INSERT INTO TSignOff (PMeasure, PSigner, PSigned, PHash) VALUES (?, ?, ?, ?)"),
            {measure, s.signer, s.signedAt.toString(Qt::ISODate), s.hash}, error))
        return std::nullopt;
    return s;
}

std::optional<SignOff> TestSignOff::Of(const QSqlDatabase& db, qint64 measure) {
    if (!db.tables().contains(QStringLiteral("TSignOff")))
        return std::nullopt;
    QSqlQuery q(db);
    if (!data::DbConnection::Exec(
            db, QStringLiteral("SELECT PSigner, PSigned, PHash FROM TSignOff WHERE PMeasure = ?"),
            {measure}, nullptr, &q) ||
        !q.next())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(q.value(1).toString(), Qt::ISODate);
    // Marks the clock time as UTC without shifting it, so a text with no zone mark is not taken
    // for local time.
    at.setTimeSpec(Qt::UTC);
    return SignOff{measure, q.value(0).toString(), at, q.value(2).toString()};
}

bool TestSignOff::Unsign(const QSqlDatabase& db, qint64 measure, QString* error) {
    if (!db.tables().contains(QStringLiteral("TSignOff")))
        return true;
    return data::DbConnection::Exec(db, QStringLiteral("DELETE FROM TSignOff WHERE PMeasure = ?"),
                                    {measure}, error);
}

const QString TestSignOff::DatasetName = QStringLiteral("Подпись");

ReportDataset TestSignOff::Dataset(const std::optional<SignOff>& s, const QString& stand) {
    ReportDataset d(DatasetName);
    // The fields are declared before the check for a signature, so the dataset of an unsigned test
    // still has its columns and lacks only the row.
    d.addField(QStringLiteral("PSigner"), QStringLiteral("Поверитель"));
    d.addField(QStringLiteral("PSigned"), QStringLiteral("Подписано"), false,
               QStringLiteral("dd.MM.yyyy hh:mm"));
    d.addField(QStringLiteral("PSignLine"), QStringLiteral("Подпись поверителя"));
    d.addField(QStringLiteral("PCheckCode"), QStringLiteral("Код проверки"));
    if (!s)
        return d;
    const int row = d.appendRow();
    d.setValue(row, "PSigner", s->signer);
    d.setValue(row, "PSigned", s->signedAt);
    d.setValue(row, "PSignLine", Line(*s));
    // Built from the hash kept with the signature, not from the seal as it is now.
    d.setValue(row, "PCheckCode", ProtocolCheckCode{stand, s->measure, s->hash}.text());
    return d;
}

QString TestSignOff::Line(const SignOff& s) {
    // One arg call with both values fills the places in a single pass, so a %2 inside the signer's
    // name stays plain text. The inner quotes keep UTC as literal letters in the date format.
    return QStringLiteral("Поверитель: %1, подписано %2")
        .arg(s.signer, s.signedAt.toString(QStringLiteral("dd.MM.yyyy HH:mm 'UTC'")));
}

} // namespace provixm::reports
