/*
 * Answers the archive browser from one database connection by handing each request to the class
 * that does the work: ArchiveSearch searches, reads and deletes, ArchiveReprint fills the report
 * data and TestSignOff signs. The helpers are made anew for each call over the same connection, so
 * the reader holds no results that could go stale. The keys offered by choices are the ones a
 * query brings back to find, where they become conditions of the filter.
 */
#include "core/catalog/filearchivereader.h"

#include "core/catalog/archivecopies.h"
#include "core/catalog/archivereprint.h"
#include "core/catalog/programstore.h"
#include "core/catalog/tipstore.h"
#include "core/reports/signrights.h"

namespace provixm::catalog {

namespace {

// A picked key of the file: a type's or a program's PIndex; none for "all".
std::optional<int> pickedKey(const QVariant& key) {
    // An empty or non-numeric QVariant converts to 0, so it means "all" just as a stored 0 does; a
    // key of 17 stays 17.
    const int k = key.toInt();
    return k != 0 ? std::optional<int>(k) : std::nullopt;
}

} // namespace

std::optional<QVector<ArchiveEntry>> FileArchiveReader::find(const ArchiveQuery& query,
                                                             QString* error) const {
    ArchiveFilter f = query.filter;
    // The picked type and program replace whatever Tip and Test the query's filter held; its
    // dates, number, verdict and limit pass through unchanged.
    f.Tip = pickedKey(query.tip);
    f.Test = pickedKey(query.test);
    return ArchiveSearch(db_).find(f, error);
}

std::optional<QVector<ArchivePlace>> FileArchiveReader::places(qint64 measure,
                                                               QString* error) const {
    return ArchiveSearch(db_).places(measure, error);
}

std::optional<QVector<ArchiveResult>> FileArchiveReader::results(qint64 place,
                                                                 QString* error) const {
    return ArchiveSearch(db_).results(place, error);
}

ArchiveChoices FileArchiveReader::choices(QString* error) const {
    // The four lists are read independently: one that gives no result is left out and the rest are
    // still added, so the choices can be partial. Existing entries come before deleted ones within
    // each list.
    ArchiveChoices c;
    if (const auto tips = TipStore(db_).list(error))
        for (const data::TipRecord& t : *tips)
            c.tips.append({QStringLiteral("%1  %2").arg(t.PTip, t.PIdentificator), t.PIndex});
    if (const auto tests = ProgramStore(db_).list(error))
        for (const TestProgram& t : *tests)
            c.tests.append({t.PNameTable, t.PIndex});
    // Deleted types and programs the archive keeps copies of are still searched for.
    const ArchiveCopies copies(db_);
    // The suffix only tells a deleted entry from an existing one of the same name; the search
    // still goes by the PIndex stored beside the text.
    if (const auto tips = copies.deletedTips(error))
        for (const data::TipRecord& t : *tips)
            c.tips.append(
                {QStringLiteral("%1  %2 (удален)").arg(t.PTip, t.PIdentificator), t.PIndex});
    if (const auto tests = copies.deletedPrograms(error))
        for (const TestProgram& t : *tests)
            c.tests.append({t.PNameTable + QStringLiteral(" (удалена)"), t.PIndex});
    return c;
}

bool FileArchiveReader::reprintData(qint64 measure, reports::ReportData& data,
                                    QString* error) const {
    return ArchiveReprint::Build(db_, measure, data, error);
}

bool FileArchiveReader::remove(const QVector<qint64>& measures, const QString& why,
                               QString* error) {
    return ArchiveSearch(db_).remove(measures, why, error);
}

std::optional<reports::SignOff> FileArchiveReader::sign(qint64 measure, QString* error) {
    // The signer is asked for at each call and not remembered by the reader, so the signature goes
    // under whoever is current at that moment.
    return reports::TestSignOff::Sign(db_, measure, reports::SignRights::CurrentUser(), error);
}

} // namespace provixm::catalog
