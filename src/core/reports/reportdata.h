#pragma once

#include "core/reports/reportdataset.h"

#include <QList>
#include <QString>

namespace provixm::reports {

// The named report datasets handed to a protocol template, in the order they were added.
class ReportData {
public:
    // Adds the dataset, replacing one of the same name; returns the stored dataset.
    ReportDataset& add(const ReportDataset& dataset);
    // The dataset of that name, or nullptr.
    ReportDataset* find(const QString& name);
    const ReportDataset* find(const QString& name) const;
    const QList<ReportDataset>& datasets() const { return datasets_; }
    void clear() { datasets_.clear(); }

    // The datasets linked under `master`, in order.
    QList<const ReportDataset*> details(const QString& master) const;
    // The rows of `detail` that belong to row `masterRow` of its master dataset.
    QList<int> detailRows(const ReportDataset& detail, int masterRow) const;

private:
    QList<ReportDataset> datasets_;
};

} // namespace provixm::reports
