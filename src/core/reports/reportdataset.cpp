/*
 * Holds a table as a list of fields and a list of rows, where a field's index is also the index of
 * its cell in each row. addField() and appendRow() keep every row as long as the field list, and
 * the cell methods depend on that after checking their bounds. Access by name first resolves the
 * name through fieldIndex().
 */
#include "core/reports/reportdataset.h"

#include "core/reports/reportformat.h"

#include <utility>

namespace provixm::reports {

ReportDataset::ReportDataset(QString name) : name_(std::move(name)) {}

void ReportDataset::addField(const ReportField& field) {
    fields_.append(field);
    // New cells go at the end, so the indexes of earlier fields keep pointing at the same values.
    for (auto& row : rows_)
        row.append(QVariant());
}

void ReportDataset::addField(const QString& name, const QString& alias, bool hidden,
                             const QString& format) {
    addField(ReportField{name, alias, hidden, format});
}

int ReportDataset::fieldIndex(const QString& name) const {
    // The comparison is case-sensitive, and if two fields share a name the first one wins.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return i;
    return -1;
}

void ReportDataset::setMaster(const QString& master, const QString& masterKey,
                              const QString& detailKey) {
    master_ = master;
    masterKey_ = masterKey;
    detailKey_ = detailKey;
}

int ReportDataset::appendRow() {
    rows_.append(QVariantList(fields_.size()));
    return int(rows_.size()) - 1;
}

void ReportDataset::setValue(int row, const QString& field, const QVariant& value) {
    const int f = fieldIndex(field);
    if (row < 0 || row >= rows_.size() || f < 0)
        return;
    rows_[row][f] = value;
}

QVariant ReportDataset::value(int row, const QString& field) const {
    return value(row, fieldIndex(field));
}

QVariant ReportDataset::value(int row, int field) const {
    if (row < 0 || row >= rows_.size() || field < 0 || field >= fields_.size())
        return {};
    return rows_[row][field];
}

QString ReportDataset::text(int row, int field) const {
    // The field is checked here because its format is read below; a bad row only makes value()
    // return an unset value, which formats as empty text.
    if (field < 0 || field >= fields_.size())
        return {};
    return FormatReportValue(value(row, field), fields_[field].format);
}

} // namespace provixm::reports
