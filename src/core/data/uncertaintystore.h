#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace provixm::data {

// The archive's uncertainty tables beside the nine original ones: the decision rule each test
// was judged by (TMeasureDecision, by TMeasure key) and the uncertainty budget of each archived
// error value (TResultUncertainty, by TResult key). Created on the first archive write that
// needs them; a file without them is an archive of tests judged by the simple rule.
class UncertaintyStore {
public:
    // The budget's columns, named as the report fields they are copied from.
    static const QStringList& ResultColumns();

    static bool Ensure(QSqlDatabase& db, QString* error);
    static bool WriteRule(QSqlDatabase& db, qint64 measure, const QString& rule, double coverage,
                          QString* error);
    // `values` in the order of ResultColumns().
    static bool WriteResult(QSqlDatabase& db, qint64 result, const QVariantList& values,
                            QString* error);

    // The rule a test was judged by; none when the archive does not say.
    static std::optional<QString> ReadRule(QSqlDatabase& db, qint64 measure);
    // The budget of an archived error value in the order of ResultColumns(); empty when none.
    static QVariantList ReadResult(QSqlDatabase& db, qint64 result);
};

} // namespace provixm::data
