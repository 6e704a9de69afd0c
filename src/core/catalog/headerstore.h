#pragma once

#include "core/data/handrow.h"
#include "core/data/protocolrow.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::catalog {

// The single-row tables TProtocol (protocol header data) and THand (manual and warm-up
// parameters) as the database editor keeps them: the first row is read and written back in one
// transaction, a row is added when the table is empty.
class HeaderStore {
public:
    explicit HeaderStore(QSqlDatabase db) : db_(std::move(db)) {}
    // The account each change is recorded under in the audit trail ("—" without accounts).
    void setActor(const QString& actor) { actor_ = actor; }

    // None without a row; `error` is set only when the file could not be read.
    std::optional<data::ProtocolRow> protocol(QString* error) const;
    bool saveProtocol(const data::ProtocolRow& row, QString* error);

    std::optional<data::HandRow> hand(QString* error) const;
    // Checks the values against the ranges of the manual panel and the warm-up group first.
    bool saveHand(const data::HandRow& row, QString* error);
    // The first value of the row outside its range, named; empty when every value fits.
    static QString checkHand(const data::HandRow& row);

private:
    QSqlDatabase db_;
    QString actor_ = QStringLiteral("—");
};

} // namespace provixm::catalog
