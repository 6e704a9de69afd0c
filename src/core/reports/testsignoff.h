#pragma once

#include "core/reports/reportdataset.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::reports {

// A verifier's sign-off of an archived test: who signed, when (UTC) and the test's link hash at
// that moment, kept in TSignOff beside the nine tables of the file.
struct SignOff {
    qint64 measure = 0;
    QString signer;
    QDateTime signedAt; // UTC
    QString hash;
};

class TestSignOff {
public:
    static bool Ensure(const QSqlDatabase& db, QString* error);

    // Signs archived test `measure` as `signer` now; refused (with the reason) when the test is
    // not archived and sealed, is signed already, or the signer may not sign.
    static std::optional<SignOff> Sign(const QSqlDatabase& db, qint64 measure,
                                       const QString& signer, QString* error);
    // The test's sign-off; none when unsigned.
    static std::optional<SignOff> Of(const QSqlDatabase& db, qint64 measure);
    // Drops the sign-off of a test changed or deleted by one who may; meant for that
    // transaction.
    static bool Unsign(const QSqlDatabase& db, qint64 measure, QString* error);

    // "Поверитель: <name>, подписано <date>" as the protocol shows it.
    static QString Line(const SignOff& s);

    // The dataset "Подпись" of a signed test's protocol: the signer, the moment, the line above
    // and the check code of its QR code (stand `stand`). Without a sign-off it has no row, so
    // the templates show nothing of it.
    static ReportDataset Dataset(const std::optional<SignOff>& s, const QString& stand);
    static const QString DatasetName;
};

} // namespace provixm::reports
