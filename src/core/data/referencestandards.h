#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace provixm::data {

// A reference standard of the stand: its reference meter, error calculator or source, with the
// certificate of its last calibration.
struct ReferenceStandard {
    QString Name;
    QString Kind; // "meter", "calculator" or "source"
    QString Type;
    QString Serial;
    double AccuracyClass = 0;
    QString Certificate;
    QDate CalibratedOn;
    QDate ValidUntil;
    QString Lab;
    bool Retired = false;
    // Only on a test's copy: the operator went on with the test although the certificate had
    // ended (the laboratory lets the start ask instead of refusing), who and when.
    QString ExpiredAcceptedBy;
    QDateTime ExpiredAcceptedAt;

    // "Срок поверки истек; испытание продолжено по решению <who> <date time>" for a copy with
    // the operator's decision; empty otherwise.
    QString ExpiredNote() const;
};

// The stand's reference standards and which of them it uses now, with the history of their use,
// in tables added beside the nine of the file (TReferenceStandard, TReferenceUse).
class ReferenceStandards {
public:
    static bool Ensure(const QSqlDatabase& db, QString* error);
    // What is wrong with a standard before it is written (an empty field, a kind, class or date
    // out of place); empty when it may be written.
    static QString Invalid(const ReferenceStandard& standard);
    // Adds a standard; a serial number already recorded is refused.
    static bool Add(const QSqlDatabase& db, const ReferenceStandard& standard, QString* error);
    // Rewrites the standard recorded as `serial` with the same checks as Add; a new serial number
    // that another standard has is refused. Its history of use stays.
    static bool Update(const QSqlDatabase& db, const QString& serial,
                       const ReferenceStandard& standard, QString* error);
    // Every standard recorded, retired ones included, by name.
    static QList<ReferenceStandard> List(const QSqlDatabase& db);
    // The standard of this serial number is used from `from` on, in place of the one of its kind
    // used until then.
    static bool Use(const QSqlDatabase& db, const QString& serial, const QDateTime& from,
                    QString* error);
    // The standard is retired: no longer used, kept in the history.
    static bool Retire(const QSqlDatabase& db, const QString& serial, const QDateTime& at,
                       QString* error);
    // The standards the stand uses now; none for a file without the tables.
    static QList<ReferenceStandard> InUse(const QSqlDatabase& db);

    // "Срок поверки эталона <name> № <serial> истек <date>" for the first standard whose
    // certificate ended before `today`; empty when every one is valid.
    static QString ExpiredText(const QList<ReferenceStandard>& standards, const QDate& today);
    // The standards among these whose certificate ended before `today`.
    static QList<ReferenceStandard> Expired(const QList<ReferenceStandard>& standards,
                                            const QDate& today);
    // "Срок поверки эталона <name> № <serial> истекает <date>" for the first standard whose
    // certificate ends within `days` days of `today`; empty when none does.
    static QString EndingText(const QList<ReferenceStandard>& standards, const QDate& today,
                              int days);
    // A standard from a query row of name, kind, type, serial, class, certificate, calibrated,
    // valid until, lab, retired.
    static ReferenceStandard FromRow(const QSqlQuery& q);
    // Kinds accepted on the command line.
    static bool IsKind(const QString& kind);
    // The kind as the operator reads it: "Эталонный счетчик", "Вычислитель погрешности",
    // "Источник"; the three kinds in that order.
    static QString KindText(const QString& kind);
    static const QStringList& Kinds();
    // A date typed as DD.MM.YYYY or YYYY-MM-DD; invalid otherwise.
    static QDate ParseDate(const QString& text);
};

} // namespace provixm::data
