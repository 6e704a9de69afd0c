/*
 * Presents the laboratory archive through the catalog's own types. open() connects under a given
 * connection name, each query then builds a short-lived LabArchiveSearch on that connection, and
 * the destructor closes and removes it. The local connection is only looked up by name and is left
 * alone at the end.
 */
#include "core/labarchive/labarchivereader.h"

#include "core/labarchive/labarchivesearch.h"

#include <QSqlDatabase>

namespace provixm::labarchive {

namespace {

// The text serves as both parts of a choice, because find() filters by name and not by key. A
// missing list, as after a failed query, becomes an empty one.
QVector<catalog::ArchiveChoice> choicesOf(const std::optional<QStringList>& texts) {
    QVector<catalog::ArchiveChoice> list;
    for (const QString& t : texts.value_or(QStringList()))
        list.append({t, t});
    return list;
}

} // namespace

std::unique_ptr<LabArchiveReader> LabArchiveReader::open(const ServerAddress& server,
                                                         const QString& connection,
                                                         const QString& local, QString* error) {
    // No reader exists after a failed open, so its destructor does not clean up the connection
    // name.
    if (!LabArchiveSearch::Open(server, connection, error))
        return nullptr;
    return std::unique_ptr<LabArchiveReader>(new LabArchiveReader(connection, local));
}

LabArchiveReader::~LabArchiveReader() {
    if (!QSqlDatabase::contains(connection_))
        return;
    // The false keeps a closed connection from being opened just to be closed. The handle is a
    // temporary that is gone before removeDatabase, which needs that no copy is still in use.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

std::optional<QVector<catalog::ArchiveEntry>>
LabArchiveReader::find(const catalog::ArchiveQuery& query, QString* error) const {
    LabArchiveFilter f;
    f.Archive = query.filter;
    // The type and program keys of a file mean nothing here: they are picked by name.
    f.Archive.Tip.reset();
    f.Archive.Test.reset();
    f.Stand = query.stand.toString();
    f.TipName = query.tip.toString();
    f.TestName = query.test.toString();
    const auto found = LabArchiveSearch(QSqlDatabase::database(connection_)).Find(f, error);
    // A failed search gives nullopt, while a search without matches gives an empty list.
    if (!found)
        return std::nullopt;
    QVector<catalog::ArchiveEntry> list;
    list.reserve(found->size());
    for (const LabArchiveEntry& e : *found) {
        list.append(e.Entry);
        // The search keeps the stand beside the entry, so it is copied in after the entry itself.
        list.back().stand = e.Stand;
    }
    return list;
}

std::optional<QVector<catalog::ArchivePlace>> LabArchiveReader::places(qint64 measure,
                                                                       QString* error) const {
    return LabArchiveSearch(QSqlDatabase::database(connection_)).Places(measure, error);
}

std::optional<QVector<catalog::ArchiveResult>> LabArchiveReader::results(qint64 place,
                                                                         QString* error) const {
    return LabArchiveSearch(QSqlDatabase::database(connection_)).Results(place, error);
}

// The three lists are read independently: if one query fails, its list is empty and the others are
// still filled. The returned value alone does not tell a failure from an archive without entries.
catalog::ArchiveChoices LabArchiveReader::choices(QString* error) const {
    const LabArchiveSearch lab(QSqlDatabase::database(connection_));
    catalog::ArchiveChoices c;
    c.stands = choicesOf(lab.Stands(error));
    c.tips = choicesOf(lab.TipNames(error));
    c.tests = choicesOf(lab.TestNames(error));
    return c;
}

// Works on two connections at once, the archive's for the measurement and the local one by name,
// so the local one must already be registered under that name.
bool LabArchiveReader::reprintData(qint64 measure, reports::ReportData& data,
                                   QString* error) const {
    return LabArchiveSearch(QSqlDatabase::database(connection_))
        .Reprint(measure, QSqlDatabase::database(local_), data, error);
}

} // namespace provixm::labarchive
