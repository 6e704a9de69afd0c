#pragma once

#include "core/catalog/archivedrows.h"
#include "core/catalog/archivesearch.h"
#include "core/labarchive/serveraddress.h"
#include "core/reports/reportdata.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace provixm::labarchive {

// What the browser asks the laboratory archive for: the file's filter (its type and program
// keys are the file's own and are not used here) with the stand, the type and the program named
// as the list shows them. An empty text matches everything.
struct LabArchiveFilter {
    catalog::ArchiveFilter Archive;
    QString Stand;
    QString TipName;  // "PTip PIdentificator" of the type copied with the test
    QString TestName; // PNameTable of the program copied with the test
};

// One test of the laboratory archive: as the file's browser lists it (PIndex is the server's
// key) with the stand that forwarded it.
struct LabArchiveEntry {
    catalog::ArchiveEntry Entry;
    QString Stand;
    qint64 LocalIndex = 0; // the test's key in its stand's file
};

// Reading the laboratory archive of every stand: searches, a test's meters and error points,
// and the rows its protocol is printed again from. It never writes: the connection it opens is
// read-only.
class LabArchiveSearch {
public:
    explicit LabArchiveSearch(QSqlDatabase db) : db_(std::move(db)) {}

    // Opens connection `name` to the server and makes its session read-only; on failure the
    // connection is removed and `error` holds the reason.
    static bool Open(const ServerAddress& server, const QString& name, QString* error);

    // Tests matching the filter, newest first; none with the server's message.
    std::optional<QVector<LabArchiveEntry>> Find(const LabArchiveFilter& filter,
                                                 QString* error) const;
    std::optional<QVector<catalog::ArchivePlace>> Places(qint64 measure, QString* error) const;
    std::optional<QVector<catalog::ArchiveResult>> Results(qint64 place, QString* error) const;

    // The choices of the filter: stands, types and programs that occur in the archive, sorted.
    std::optional<QStringList> Stands(QString* error) const;
    std::optional<QStringList> TipNames(QString* error) const;
    std::optional<QStringList> TestNames(QString* error) const;

    // The rows of test `measure` for a reprint; the meter type and the program are the copies
    // forwarded with it (the program without its points), "Данные для протокола" is the row of
    // the file open on `local`.
    bool Read(qint64 measure, QSqlDatabase local, catalog::ArchivedRows& rows,
              QString* error) const;
    // The report datasets of test `measure`, as ArchiveReprint builds them for the file.
    bool Reprint(qint64 measure, QSqlDatabase local, reports::ReportData& data,
                 QString* error) const;

private:
    std::optional<QStringList> Texts(const QString& sql, QString* error) const;
    // The rows of an added table of test `measure` (none on a server schema without it); false
    // with the server's message.
    bool Added(const char* sql, qint64 measure, const std::function<void(const QSqlQuery&)>& row,
               QString* error) const;

    QSqlDatabase db_;
};

} // namespace provixm::labarchive
