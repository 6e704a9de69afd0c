/*
 * Keeps the report datasets in one list and answers questions about them by linear search. A
 * dataset is identified by its name, so add() overwrites a same-named entry in its old place. A
 * master-detail link is stored only in the detail: details() finds the children of a master, and
 * detailRows() then picks the rows for one master row. Nothing is cached, so later edits of rows
 * or links count at once.
 */
#include "core/reports/reportdata.h"

namespace provixm::reports {

namespace {

// Keys are compared as numbers when both are numbers (1 and 1.0 match), else as texts.
bool SameKey(const QVariant& a, const QVariant& b) {
    // An unset key matches nothing, not even another unset key, so rows without a key never gather
    // under a master row without one.
    if (!a.isValid() || !b.isValid())
        return false;
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

ReportDataset& ReportData::add(const ReportDataset& dataset) {
    for (auto& d : datasets_) {
        if (d.name() == dataset.name()) {
            d = dataset;
            return d;
        }
    }
    // The returned reference points into the list, so a later add() that appends may leave it
    // dangling.
    datasets_.append(dataset);
    return datasets_.last();
}

ReportDataset* ReportData::find(const QString& name) {
    for (auto& d : datasets_)
        if (d.name() == name)
            return &d;
    return nullptr;
}

const ReportDataset* ReportData::find(const QString& name) const {
    for (const auto& d : datasets_)
        if (d.name() == name)
            return &d;
    return nullptr;
}

QList<const ReportDataset*> ReportData::details(const QString& master) const {
    QList<const ReportDataset*> out;
    // Unlinked datasets are skipped explicitly; otherwise an empty `master` would return all of
    // them.
    for (const auto& d : datasets_)
        if (!d.master().isEmpty() && d.master() == master)
            out.append(&d);
    return out;
}

QList<int> ReportData::detailRows(const ReportDataset& detail, int masterRow) const {
    QList<int> out;
    const ReportDataset* master = find(detail.master());
    if (!master)
        return out;
    const QVariant key = master->value(masterRow, detail.masterKey());
    // An unknown key column gives -1, which reads as unset cells and therefore yields no rows.
    const int keyField = detail.fieldIndex(detail.detailKey());
    for (int r = 0; r < detail.rowCount(); ++r)
        if (SameKey(detail.value(r, keyField), key))
            out.append(r);
    return out;
}

} // namespace provixm::reports
