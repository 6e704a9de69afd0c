/*
 * Supplies what readers share wherever the archive is kept: the default refusals to delete or
 * sign, the reprinted protocol and its audit record. protocolHtml takes the datasets from the
 * derived class through reprintData, loads and fills the template, then embeds the metadata, and
 * ends at the first step that fails.
 */
#include "core/catalog/archivereader.h"

#include "core/data/audittrail.h"
#include "core/reports/protocolmetadata.h"
#include "core/reports/protocoltemplate.h"

#include <QJsonObject>

namespace provixm::catalog {

namespace {

// The result is false so that remove can return it directly; sign drops it and gives an empty
// sign-off.
bool readOnly(QString* error) {
    if (error)
        *error = QStringLiteral("архив открыт только для чтения");
    return false;
}

} // namespace

bool ArchiveReader::remove(const QVector<qint64>&, const QString&, QString* error) {
    return readOnly(error);
}

std::optional<reports::SignOff> ArchiveReader::sign(qint64, QString* error) {
    readOnly(error);
    return std::nullopt;
}

std::optional<QString> ArchiveReader::protocolHtml(qint64 measure, const QString& templatePath,
                                                   QString* error) const {
    reports::ReportData data;
    // The test is read before the template, so a missing test is reported ahead of a bad template.
    if (!reprintData(measure, data, error))
        return std::nullopt;
    reports::ProtocolTemplate t;
    if (!t.load(templatePath) || !t.isValid()) {
        if (error)
            *error = QStringLiteral("Шаблон %1 не прочитан: %2").arg(templatePath, t.errorText());
        return std::nullopt;
    }
    const std::optional<QString> html = t.render(data);
    if (!html) {
        if (error)
            *error = QStringLiteral("Шаблон %1 не заполнен").arg(templatePath);
        return std::nullopt;
    }
    return reports::ProtocolMetadata::Embed(*html, data);
}

bool ArchiveReader::recordReprint(QSqlDatabase file, qint64 measure, const QString& output,
                                  QString* error) const {
    // A reprint changes nothing in the file: its event is a single row, written on its own.
    return data::AuditTrail::Record(
        file,
        {data::AuditTrail::Actor(), data::AuditAction::Reprint, QStringLiteral("TMeasure"),
         QString::number(measure), QStringLiteral("Испытание %1").arg(measure), QJsonObject(),
         QJsonObject{{QStringLiteral("source"), auditSource()}, {QStringLiteral("output"), output}}},
        error);
}

} // namespace provixm::catalog
