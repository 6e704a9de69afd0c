#pragma once

#include "core/catalog/archivereader.h"
#include "core/labarchive/serveraddress.h"

#include <QString>
#include <memory>

namespace provixm::labarchive {

// The laboratory archive of every stand, read-only: searched by the stand and by the names of
// the type and program copies forwarded with the tests, listed with each test's stand,
// reprinted with the "Данные для протокола" row of the stand's own file. It owns its server
// connection and closes it when destroyed.
class LabArchiveReader : public catalog::ArchiveReader {
public:
    // Opens connection `connection` to `server` read-only; none with the reason. `local` names
    // the connection of the stand's file.
    static std::unique_ptr<LabArchiveReader> open(const ServerAddress& server,
                                                  const QString& connection, const QString& local,
                                                  QString* error);
    ~LabArchiveReader() override;
    LabArchiveReader(const LabArchiveReader&) = delete;
    LabArchiveReader& operator=(const LabArchiveReader&) = delete;

    std::optional<QVector<catalog::ArchiveEntry>> find(const catalog::ArchiveQuery& query,
                                                       QString* error) const override;
    std::optional<QVector<catalog::ArchivePlace>> places(qint64 measure,
                                                         QString* error) const override;
    std::optional<QVector<catalog::ArchiveResult>> results(qint64 place,
                                                           QString* error) const override;
    catalog::ArchiveChoices choices(QString* error) const override;
    bool reprintData(qint64 measure, reports::ReportData& data, QString* error) const override;
    bool hasStands() const override { return true; }

protected:
    QString auditSource() const override { return QStringLiteral("Архив лаборатории"); }

private:
    LabArchiveReader(QString connection, QString local)
        : connection_(std::move(connection)), local_(std::move(local)) {}

    QString connection_;
    QString local_;
};

} // namespace provixm::labarchive
