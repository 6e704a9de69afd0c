#pragma once

#include "core/catalog/archivesearch.h"
#include "core/reports/reportdata.h"
#include "core/reports/testsignoff.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace provixm::catalog {

// One item of the browser's type, program or stand box: the text it shows and the key the
// archive is searched with.
struct ArchiveChoice {
    QString text;
    QVariant key;
};

// What the browser's boxes choose from. `stands` stays empty for an archive without stands.
struct ArchiveChoices {
    QVector<ArchiveChoice> stands;
    QVector<ArchiveChoice> tips;
    QVector<ArchiveChoice> tests;
};

// The browser's search: dates, meter number, verdict and limit of `filter`, with the type, the
// program and the stand picked from the archive's own choices (a choice's key; null: every one).
// The reader sets the filter's Tip and Test from the picks.
struct ArchiveQuery {
    ArchiveFilter filter;
    QVariant tip;
    QVariant test;
    QVariant stand;
};

// One archive the browser reads, whichever it is: the stand's database file or the laboratory
// archive of every stand. The browser only shows what a reader returns; signing and deleting
// are offered only where the reader keeps changes.
class ArchiveReader {
public:
    virtual ~ArchiveReader() = default;

    // Tests matching the query, newest first; none with the engine's message.
    virtual std::optional<QVector<ArchiveEntry>> find(const ArchiveQuery& query,
                                                      QString* error) const = 0;
    // A listed test's meters by place, and a meter's error points (keys as find gives them).
    virtual std::optional<QVector<ArchivePlace>> places(qint64 measure, QString* error) const = 0;
    virtual std::optional<QVector<ArchiveResult>> results(qint64 place, QString* error) const = 0;
    // The choices of the filter's boxes; what could be read, `error` set when a part failed.
    virtual ArchiveChoices choices(QString* error) const = 0;
    // The report datasets of a listed test's protocol printed again; false with the reason.
    virtual bool reprintData(qint64 measure, reports::ReportData& data, QString* error) const = 0;
    // The tests come from several stands and are listed with their stand.
    virtual bool hasStands() const { return false; }

    // Tests are signed and deleted here; a read-only archive refuses both.
    virtual bool supportsChanges() const { return false; }
    virtual bool remove(const QVector<qint64>& measures, const QString& why, QString* error);
    virtual std::optional<reports::SignOff> sign(qint64 measure, QString* error);

    // A listed test's protocol from the template at `templatePath`, as HTML with the protocol's
    // metadata; none with the reason.
    std::optional<QString> protocolHtml(qint64 measure, const QString& templatePath,
                                        QString* error) const;
    // Writes to the audit trail of the stand's file `file` that the protocol of listed test
    // `measure` was printed again to `output` (a file's path, or the printer).
    bool recordReprint(QSqlDatabase file, qint64 measure, const QString& output,
                       QString* error) const;

protected:
    // The archive's name in the audit trail: "Архив стенда", "Архив лаборатории".
    virtual QString auditSource() const { return QStringLiteral("Архив стенда"); }
};

} // namespace provixm::catalog
