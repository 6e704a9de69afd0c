#pragma once

#include "core/catalog/archivereader.h"

#include <QSqlDatabase>

namespace provixm::catalog {

// The archive of the stand's database file: searched by the keys of its types and programs
// (deleted ones by their kept copies), reprinted with ArchiveReprint, signed and deleted here.
class FileArchiveReader : public ArchiveReader {
public:
    explicit FileArchiveReader(QSqlDatabase db) : db_(std::move(db)) {}

    std::optional<QVector<ArchiveEntry>> find(const ArchiveQuery& query,
                                              QString* error) const override;
    std::optional<QVector<ArchivePlace>> places(qint64 measure, QString* error) const override;
    std::optional<QVector<ArchiveResult>> results(qint64 place, QString* error) const override;
    ArchiveChoices choices(QString* error) const override;
    bool reprintData(qint64 measure, reports::ReportData& data, QString* error) const override;

    bool supportsChanges() const override { return true; }
    bool remove(const QVector<qint64>& measures, const QString& why, QString* error) override;
    // Signs as the person at work.
    std::optional<reports::SignOff> sign(qint64 measure, QString* error) override;

private:
    QSqlDatabase db_;
};

} // namespace provixm::catalog
