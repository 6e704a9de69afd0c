#pragma once

#include "core/reports/reportfield.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace provixm::reports {

// A plain in-memory report dataset: ordered fields and rows of values. A dataset may be the
// detail of another: a master row shows only the rows whose DetailKey equals its MasterKey.
class ReportDataset {
public:
    explicit ReportDataset(QString name = {});

    const QString& name() const { return name_; }

    // Adds a field; its value in existing rows is empty.
    void addField(const ReportField& field);
    void addField(const QString& name, const QString& alias, bool hidden = false,
                  const QString& format = {});
    const QList<ReportField>& fields() const { return fields_; }
    // Index of the field with that column name, or -1.
    int fieldIndex(const QString& name) const;

    // Master-detail link: this dataset is shown under `master`, matching its field `detailKey`
    // against the master's field `masterKey`.
    void setMaster(const QString& master, const QString& masterKey, const QString& detailKey);
    const QString& master() const { return master_; }
    const QString& masterKey() const { return masterKey_; }
    const QString& detailKey() const { return detailKey_; }

    // Appends an empty row and returns its index.
    int appendRow();
    int rowCount() const { return int(rows_.size()); }
    void clear() { rows_.clear(); }

    // Cell access by column name; unknown names or rows are ignored on write, empty on read.
    void setValue(int row, const QString& field, const QVariant& value);
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int field) const;

    // The cell as a template shows it: formatted by the field's format, "." as decimal point.
    QString text(int row, int field) const;

private:
    QString name_;
    QList<ReportField> fields_;
    QList<QVariantList> rows_;
    QString master_;
    QString masterKey_;
    QString detailKey_;
};

} // namespace provixm::reports
