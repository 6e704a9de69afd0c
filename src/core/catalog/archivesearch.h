#pragma once

#include "core/results/totalcode.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

namespace provixm::catalog {

// What the archive browser asks for. Every part left empty matches everything; the meter number
// and the verdict are matched on the same place of a test.
struct ArchiveFilter {
    std::optional<QDate> From; // PDate on or after this day
    std::optional<QDate> To;   // PDate on or before this day
    std::optional<int> Tip;    // TMeasure.PPointerTip
    std::optional<int> Test;   // TMeasure.PPointerTest
    QString Number;            // part of TPositionCH.PNumber, any case
    // TPositionCH.PTotal of one of its meters
    std::optional<results::TotalCode> Total;
    int Limit = 0; // at most this many tests (0: all)
};

// One archived test as the browser lists it.
struct ArchiveEntry {
    qint64 PIndex = 0;
    QDateTime PDate;
    int PPointerTip = 0;
    QString TipName;      // "PTip PIdentificator" of the type or its kept copy; empty when neither
    bool TipKept = false; // the type was deleted and TipName comes from its kept copy
    int PPointerTest = 0;
    QString TestName;      // the program's PNameTable or its kept copy's; empty when neither
    bool TestKept = false; // the program was deleted and TestName comes from its kept copy
    QString Numbers;       // the meters' numbers by place, joined by ", "
    // The test's verdict from its meters' (Verdict::testTotal).
    results::TotalCode Total = results::TotalCode::None;
    QString stand; // the stand that archived it, in an archive of several stands
};

// One meter of an archived test: a TPositionCH row.
struct ArchivePlace {
    qint64 PIndex = 0;
    int PPositionCh = 0;
    QString PNumber;
    int PSensitivity = 0;
    int PSamochod = 0;
    int PSchDev = 0;
    QString PSchDevS;
    results::TotalCode PTotal = results::TotalCode::None;
};

// One error point of a meter: a TResult row.
struct ArchiveResult {
    int PPointNumber = 0;
    int PPersentU = 0;
    double PPersentI = 0;
    QString PKM;
    std::optional<double> PMeasure;
    std::optional<double> PSKOMeasure;
    double PMeasureMax = 0;
    double PMeasureMin = 0;
    int PCountMeasure = 0;
    QString PTimeS;
    std::optional<int> PAngle;
    bool PPhaseUA = false, PPhaseUB = false, PPhaseUC = false;
    bool PPhaseIA = false, PPhaseIB = false, PPhaseIC = false;
};

// Reading and deleting archived tests (TMeasure, TPositionCH, TResult).
class ArchiveSearch {
public:
    explicit ArchiveSearch(QSqlDatabase db) : db_(std::move(db)) {}

    // The indexes the browser's searches use, made when missing; the tables stay as they are,
    // so older files keep passing the database tool's check.
    bool ensureIndexes(QString* error);

    // Tests matching the filter, newest first; none with the engine's message.
    std::optional<QVector<ArchiveEntry>> find(const ArchiveFilter& filter, QString* error) const;
    std::optional<QVector<ArchivePlace>> places(qint64 measure, QString* error) const;
    std::optional<QVector<ArchiveResult>> results(qint64 place, QString* error) const;

    // Deletes the tests with all their meters and error points in one transaction: on failure
    // nothing is deleted. The archive's chain records each sealed test's delete with `why` (not
    // empty) and who deleted it; a signed test is deleted only by one who may change it.
    bool remove(const QVector<qint64>& measures, const QString& why, QString* error);

    // Texts of a verdict code: "Годен", "Не годен", "Условно годен", empty for no verdict.
    static QString totalText(results::TotalCode total);
    // The test's verdict from its meters' stored codes as one query lists them ("1,2,1").
    static results::TotalCode testTotal(const QString& storedCodes);

private:
    QSqlDatabase db_;
};

} // namespace provixm::catalog
