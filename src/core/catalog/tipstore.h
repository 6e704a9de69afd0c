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
    std::optional<QVector<data::TipRecord>> list(QString* error) const;
    std::optional<data::TipRecord> find(int key, QString* error) const;

    // Stores the type (a new row when PIndex is 0, else that row) after TipValidator's checks;
    // the key of the row, or 0 with the reason in `error`.
    int save(const data::TipRecord& tip, QString* error);
    // How many archived tests name this type.
    int archiveReferences(int key, QString* error) const;
    // Deletes the row in one transaction that first keeps a copy of it for the archived tests
    // naming it (ArchiveCopies); when the copy fails the type stays.
    bool remove(int key, QString* error);

    // The columns after PIndex, in the order FromRow reads them after PIndex.
    static QLatin1String columns();
    // A type from a row selected as "PIndex, columns()".
    static data::TipRecord fromRow(const QSqlQuery& q);

private:
    QSqlDatabase db_;
    QString actor_ = QStringLiteral("—");
};

} // namespace provixm::catalog
