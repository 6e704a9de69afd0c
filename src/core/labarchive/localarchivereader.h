#pragma once

#include "core/data/schema.h"
#include "core/outbox/laboutbox.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

namespace provixm::labarchive {

struct AddedTable;

// A local read failed: the test cannot be sent as the file holds it.
class LocalFailure {
public:
    explicit LocalFailure(QString text) : text_(std::move(text)) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// One row of the file, its values by the columns of the table's definition.
struct LocalRow {
    QVariantList values;
};

// Reads an archived test's rows from the stand's file, as the forwarder sends them. Failures
// throw LocalFailure.
class LocalArchiveReader {
public:
    explicit LocalArchiveReader(QSqlDatabase db) : db_(std::move(db)) {}

    // The row of `def` with key `key`, if there is one.
    std::optional<LocalRow> Row(const data::TableDef& def, qint64 key);
    // The test's places in key order.
    std::vector<LocalRow> Positions(const OutboxEntry& entry);
    // The test's results, grouped by place in the order of `positions`, each place's in key
    // order.
    std::vector<LocalRow> Results(const OutboxEntry& entry, const std::vector<LocalRow>& positions);

    // The test's rows of an added table; none when the file has no such table.
    std::vector<LocalRow> Added(const AddedTable& table, qint64 measure);

    static int IndexOf(const data::TableDef& def, const char* name);

private:
    std::vector<LocalRow> Where(const data::TableDef& def, const char* column, qint64 key);
    std::vector<LocalRow> Run(const data::TableDef& def, const char* link, qint64 after,
                              const std::function<bool(qint64)>& belongs);

    QSqlDatabase db_;
};

} // namespace provixm::labarchive
