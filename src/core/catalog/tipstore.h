#pragma once

#include "core/data/tiprecord.h"

#include <QLatin1String>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVector>
#include <optional>

namespace provixm::catalog {

// The meter types of TTip as the database editor keeps them: read sorted by PTip, each write
// checked first and made in one transaction.
class TipStore {
public:
    explicit TipStore(QSqlDatabase db) : db_(std::move(db)) {}
    // The account each change is recorded under in the audit trail ("—" without accounts).
    void setActor(const QString& actor) { actor_ = actor; }

    // Every type sorted by PTip, then PIdentificator; none with the engine's message on failure.
    std::optional<QVector<data::TipRecord>> List(QString* error) const;
    std::optional<data::TipRecord> Find(int key, QString* error) const;

    // Stores the type (a new row when PIndex is 0, else that row) after TipValidator's checks;
    // the key of the row, or 0 with the reason in `error`.
    int Save(const data::TipRecord& tip, QString* error);
    // How many archived tests name this type.
    int ArchiveReferences(int key, QString* error) const;
    // Deletes the row in one transaction that first keeps a copy of it for the archived tests
    // naming it (ArchiveCopies); when the copy fails the type stays.
    bool Remove(int key, QString* error);

    // The columns after PIndex, in the order FromRow reads them after PIndex.
    static QLatin1String Columns();
    // A type from a row selected as "PIndex, Columns()".
    static data::TipRecord FromRow(const QSqlQuery& q);

private:
    QSqlDatabase db_;
    QString actor_ = QStringLiteral("—");
};

} // namespace provixm::catalog
