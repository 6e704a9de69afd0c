/*
 * Rebuilds the report datasets of an archived test in three stages. Read collects the database
 * rows into an ArchivedRows, FromRows turns them into datasets, and AddUncertainty fills in the
 * uncertainty budgets and draws the curves again. The last two stages take no database, only rows
 * and a callback, so they also serve rows that were read elsewhere. AddUncertainty finds result
 * rows by counting them in the order FromRows wrote them, so the loops of both must keep the same
 * order.
 */
#include "core/catalog/archivereprint.h"

#include "core/catalog/archivecopies.h"
#include "core/data/dbconnection.h"
#include "core/data/uncertaintystore.h"
#include "core/outbox/laboutbox.h"
#include "core/reports/errorcurvedata.h"
#include "core/reports/grouprowbuilder.h"
#include "core/reports/metertyperow.h"
#include "core/reports/protocolnumbers.h"
#include "core/reports/reportbuilder.h"
#include "core/reports/reportinput.h"
#include "core/reports/reportschema.h"
#include "core/reports/testreferences.h"
#include "core/reports/testresumptions.h"
#include "core/results/uncertaintybudget.h"
#include "core/results/verdict.h"

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace provixm::catalog {

namespace {

using results::Verdict;
using results::VerdictRules;

constexpr auto fail = &data::DbConnection::QueryFailed;

// Code 1 is passed on as true and 2 as false. Any other code counts as not performed, including
// the 0 that toInt gives for a null column.
QString pulseText(int code, VerdictRules rules) {
    return code == 1 || code == 2 ? Verdict::pulseText(code == 1, rules)
                                  : Verdict::notPerformedText();
}

// One error point of the group protocol, gathered over the places.
struct GroupPoint {
    // Comes from the first place that has the point and describes the point itself; the errors are
    // taken from `places`.
    QSqlRecord row;
    QMap<int, QSqlRecord> places; // by PPositionCh
};

// Null values are skipped, so their cells stay unset. A column the record doesn't have also reads
// as null, so its name in the list does no harm.
void copy(reports::ReportDataset& d, int r, const QSqlRecord& rec, const QStringList& fields) {
    for (const QString& f : fields) {
        const QVariant v = rec.value(f);
        if (!v.isNull())
            d.setValue(r, f, v);
    }
}

} // namespace

bool ArchiveReprint::Build(QSqlDatabase db, qint64 measure, reports::ReportData& data,
                           QString* error) {
    // Cleared before the read, so a failed build leaves no datasets of an earlier test behind.
    data.clear();
    ArchivedRows rows;
    if (!Read(db, measure, rows, error))
        return false;
    FromRows(rows, data);
    // Must follow FromRows, because the budgets are written into the results dataset made there.
    AddUncertainty(
        data::UncertaintyStore::ReadRule(db, measure), rows,
        [&db](const QSqlRecord& result) {
            // The budget is found by the database key of the result row, not by the running PIndex
            // that the dataset shows.
            return data::UncertaintyStore::ReadResult(db, result.value("PIndex").toLongLong());
        },
        data);
    return true;
}

void ArchiveReprint::AddUncertainty(const std::optional<QString>& rule, const ArchivedRows& rows,
                                    const std::function<QVariantList(const QSqlRecord&)>& budgetOf,
                                    reports::ReportData& data) {
    // A test archived before the rule was kept prints as it always did.
    if (!rule)
        return;
    reports::ReportDataset judged = reports::ReportSchema::Uncertainty();
    const int j = judged.appendRow();
    judged.setValue(j, "PDecisionRule", *rule);
    judged.setValue(j, "PCoverage", results::UncertaintyBudget::CoverageFactor);
    data.add(judged);
    reports::ReportDataset* res = data.find(QStringLiteral("Результаты"));
    if (!res)
        return;
    // FromRows lists the archived values place by place in this same order.
    int r = 0;
    for (int pi = 0; pi < rows.Places.size(); ++pi) {
        // The counter r runs on across places: with 3 results at the first place and 2 at the
        // second, rows 0 to 2 belong to the first and 3 to 4 to the second. It advances for a
        // result without a budget too, or later budgets would land on the wrong rows.
        for (const QSqlRecord& e : rows.Results.value(pi)) {
            const QVariantList budget = budgetOf(e);
            // Column names are taken by the same index, so a budget must not be longer than
            // ResultColumns().
            for (int c = 0; c < budget.size(); ++c)
                res->setValue(r, data::UncertaintyStore::ResultColumns()[c], budget[c]);
            ++r;
        }
    }
    // The curves again, now with the archived uncertainties, from either archive.
    reports::ErrorCurveData::Add(data);
}

bool ArchiveReprint::Read(QSqlDatabase db, qint64 measure, ArchivedRows& rows, QString* error) {
    // Starts from empty rows, since the lists below are appended to and the optional parts are set
    // only when found.
    rows = ArchivedRows();
    QSqlQuery m(db);
    m.prepare(
        QStringLiteral("select PDate, PPointerTip, PPointerTest from TMeasure where PIndex = ?"));
    m.addBindValue(measure);
    if (!m.exec())
        return fail(m, error);
    if (!m.next()) {
        if (error)
            *error = QStringLiteral("Испытание не найдено в архиве");
        return false;
    }
    rows.PDate = QDateTime::fromString(m.value(0).toString(), Qt::ISODate);
    rows.PPointerTip = m.value(1);
    // A null pointer leaves TestKey unset, which keeps a test without a program apart from one
    // whose key is 0.
    if (!m.value(2).isNull())
        rows.TestKey = m.value(2).toLongLong();
    const ArchiveCopies stored(db);
    QString tipError;
    // Only a message in tipError ends the read. A type found nowhere leaves Tip empty, and
    // FromRows then prints just its key.
    rows.Tip = stored.tip(m.value(1).toInt(), &tipError);
    if (!tipError.isEmpty()) {
        if (error)
            *error = tipError;
        return false;
    }
    if (rows.TestKey) {
        // A failure to read the program is dropped on purpose of the result: FromRows can build
        // the sub-test rows from what the places recorded.
        QString ignored;
        rows.Program = stored.program(int(*rows.TestKey), &ignored);
    }

    QSqlQuery places(db);
    places.prepare(QStringLiteral("select * from TPositionCH where PSecIndex = ? "
                                  "order by PPositionCh, PIndex"));
    places.addBindValue(measure);
    if (!places.exec())
        return fail(places, error);
    QSqlQuery points(db);
    // Prepared once and run again for each place with a new key.
    points.prepare(QStringLiteral("select * from TResult where PSecIndex = ? order by PIndex"));
    while (places.next()) {
        rows.Places.append(places.record());
        points.bindValue(0, places.value("PIndex"));
        if (!points.exec())
            return fail(points, error);
        // A list is added for every place, even one without results, so that Results[i] belongs to
        // Places[i]. FromRows and AddUncertainty pair them by that index.
        QVector<QSqlRecord>& results = rows.Results.emplace_back();
        while (points.next())
            results.append(points.record());
    }
    if (!ReadProtocol(db, rows.Protocol, error))
        return false;
    // The protocol keeps the number it was first printed with; a test never printed takes the
    // number next in turn.
    if (const std::optional<int> number = reports::ProtocolNumbers::Of(db, measure);
        number && rows.Protocol)
        rows.Protocol->NumProtocol = *number;
    rows.Resumptions = reports::TestResumptions::Of(db, measure);
    rows.References = reports::TestReferences::Of(db, measure);
    rows.SignOff = reports::TestSignOff::Of(db, measure);
    // The stand is read only for a signed test; otherwise it stays empty.
    if (rows.SignOff)
        rows.Stand = labarchive::LabOutbox::StandIdentity(db);
    return true;
}

bool ArchiveReprint::ReadProtocol(QSqlDatabase db, std::optional<data::ProtocolRow>& protocol,
                                  QString* error) {
    // An empty table counts as success with no protocol; only a failed query gives false.
    protocol.reset();
    QSqlQuery pr(db);
    if (!pr.exec(QStringLiteral("select PIndex, AutoInc, NumProtocol, PrPoveritel, PovProizvel, "
                                "NumUstanovki, SvidOPoverke, SvidFrom, SvidTo from TProtocol "
                                "order by PIndex limit 1")))
        return fail(pr, error);
    if (pr.next()) {
        // The value numbers follow the column order of the select above, so a column added there
        // in the middle shifts them.
        data::ProtocolRow r;
        r.PIndex = pr.value(0).toInt();
        r.AutoInc = pr.value(1).toInt() != 0;
        r.NumProtocol = pr.value(2).toInt();
        r.PrPoveritel = pr.value(3).toString();
        r.PovProizvel = pr.value(4).toString();
        r.NumUstanovki = pr.value(5).toString();
        r.SvidOPoverke = pr.value(6).toString();
        r.SvidFrom = pr.value(7).toString();
        r.SvidTo = pr.value(8).toString();
        protocol = r;
    }
    return true;
}

// Works in two passes. The first goes through the places and their results, fills the per-meter
// datasets and gathers equal points of different places in groupPoints. The second makes one group
// row for each error point and each performed sub-test, sorts them and appends them to the group
// dataset.
void ArchiveReprint::FromRows(const ArchivedRows& archived, reports::ReportData& data) {
    data.clear();
    reports::ReportInput input;
    input.Date = archived.PDate;
    input.TestKey = archived.TestKey;
    input.Tip = archived.Tip;

    reports::ReportDataset tip = reports::MeterTypeRow::tip(input);
    // A type deleted without a kept copy still names its key.
    if (!input.Tip)
        tip.setValue(0, "PPointerTip", archived.PPointerTip);

    reports::ReportDataset par = reports::ReportSchema::Parameters();
    reports::ReportDataset res = reports::ReportSchema::Results();
    reports::ReportDataset numbers = reports::GroupRowBuilder::numbers();
    reports::ReportDataset group = reports::ReportSchema::Group();

    QVector<int> order; // error points in the order they first appear
    QMap<int, GroupPoint> groupPoints;
    const QVector<QSqlRecord>& placeRows = archived.Places;
    for (int pi = 0; pi < placeRows.size(); ++pi) {
        const QSqlRecord& p = placeRows[pi];
        // The place number links the datasets in place of the database keys: the meter at place 3
        // gets PIndex 3 among the parameters, and its results get PSecIndex 3.
        const int n = p.value("PPositionCh").toInt();
        const int row = par.appendRow();
        par.setValue(row, "PIndex", n);
        par.setValue(row, "PSecIndex", 1);
        par.setValue(row, "PPositionCH", n);
        par.setValue(row, "PNumber", p.value("PNumber").toString());
        copy(par, row, p,
             {"PSensitivity", "PSensitivityNumPoint", "PSensitivityPersentU",
              "PSensitivityPersentI", "PSensitivityTimeM", "PSamochod", "PSamochodNumPoint",
              "PSamochodPersentU", "PSamochodTimeM", "PSchDev", "PSchDevS", "PSchDevNumPoint",
              "PSchDevPersentU", "PSchDevTimeM"});
        // Set again after the copy, which skips nulls: here a null current becomes 0.
        par.setValue(row, "PSensitivityPersentI", p.value("PSensitivityPersentI").toDouble());
        par.setValue(row, "PSensitivityS",
                     pulseText(p.value("PSensitivity").toInt(), VerdictRules::Individual));
        par.setValue(row, "PSamochodS",
                     pulseText(p.value("PSamochod").toInt(), VerdictRules::Individual));
        const int total = p.value("PTotal").toInt();
        // A total whose code has no text leaves PTotal, PTotalS and the group result unset.
        if (const QString text = Verdict::codeText(Verdict::storedCode(total)); !text.isEmpty()) {
            par.setValue(row, "PTotal", total);
            par.setValue(row, "PTotalS", text);
            reports::GroupRowBuilder::setResult(numbers, n, text);
        }
        reports::GroupRowBuilder::setNumber(numbers, n, p.value("PNumber").toString());

        // value() gives an empty list when there are fewer result lists than places.
        for (const QSqlRecord& e : archived.Results.value(pi)) {
            const int r = res.appendRow();
            // The count after the append serves as a running number over all places: the first
            // result gets 1.
            res.setValue(r, "PIndex", res.rowCount());
            res.setValue(r, "PSecIndex", n);
            copy(res, r, e,
                 {"PPointNumber", "PPersentU", "PPersentI", "PKM", "PMeasure", "PSKOMeasure",
                  "PMeasureMax", "PMeasureMin", "PCountMeasure", "PTimeS", "PAngle", "PPhaseUA",
                  "PPhaseUB", "PPhaseUC", "PPhaseIA", "PPhaseIB", "PPhaseIC"});
            const int number = e.value("PPointNumber").toInt();
            // Point 4 measured at places 1, 2 and 3 gives one GroupPoint with the row of place 1
            // and three entries in `places`. If a place holds the same point number twice, the
            // later result replaces the earlier one.
            if (!groupPoints.contains(number)) {
                order.append(number);
                groupPoints[number].row = e;
            }
            groupPoints[number].places[n] = e;
        }
    }

    // "Групповой": the error points from their archived rows; the sub-tests from the program's
    // point when the program still holds it (else from what the places recorded), all in program
    // order.
    struct GroupRow {
        // The sort key: the archived point number for an error point, the running number in the
        // program for a sub-test found there.
        int order;
        reports::GroupRowBuilder::Row values;
    };
    std::vector<GroupRow> rows;
    for (int number : order) {
        const GroupPoint& gp = groupPoints[number];
        reports::GroupRowBuilder::Row v =
            reports::GroupRowBuilder::archivedErrorPoint(gp.row, input.Tip);
        // Each place writes its error into its own part of the shared row, chosen by the place
        // number; places that lack the point are not touched.
        for (auto it = gp.places.cbegin(); it != gp.places.cend(); ++it)
            reports::GroupRowBuilder::setError(v, it.key(), it.value().value("PMeasure").toDouble(),
                                               it.value().value("PSKOMeasure").toDouble());
        rows.push_back({number, v});
    }

    // The program's points by their own number (the archive's sub-test point), with their
    // running number in the test.
    QMap<int, std::pair<int, data::TestPoint>> programPoints;
    // The running number counts from 1, so a third point with PNumPoint1 7 is kept as 7 with {3,
    // point}. When numbers repeat, the first point wins.
    if (const auto& program = archived.Program)
        for (int i = 0; i < program->Points.size(); ++i)
            if (!programPoints.contains(program->Points[i].PNumPoint1))
                programPoints.insert(program->Points[i].PNumPoint1, {i + 1, program->Points[i]});
    struct SubTest {
        // Names the column with the sub-test's code and, with "NumPoint" added, the column with
        // its point number.
        const char* prefix;
        data::PointKind kind;
    };
    // Sub-tests that the program no longer holds are numbered 1000001, 1000002 and so on, which
    // sorts them behind points with smaller numbers and keeps them in the order of the list below.
    int unknown = 0;
    for (const SubTest& s : {SubTest{"PSensitivity", data::PointKind::Sensitivity},
                             SubTest{"PSamochod", data::PointKind::Creep},
                             SubTest{"PSchDev", data::PointKind::CountingDevice}}) {
        const QString prefix = QString::fromLatin1(s.prefix);
        // Stays null until a place with code 1 or 2 turns up, so a sub-test performed at no place
        // gets no group row.
        GroupRow* row = nullptr;
        for (const QSqlRecord& p : placeRows) {
            const int code = p.value(prefix).toInt();
            if (code != 1 && code != 2)
                continue;
            if (!row) {
                // The first place that performed the sub-test decides the row for all places;
                // later ones only add their outcome.
                const int archived = p.value(prefix + "NumPoint").toInt();
                const auto found = programPoints.constFind(archived);
                // The kind is compared as well, because the same number may now belong to a point
                // of another kind.
                if (found != programPoints.cend() && found->second.PMode == s.kind) {
                    rows.push_back({found->first, reports::GroupRowBuilder::programPoint(
                                                      found->second, found->first, input.Tip)});
                } else {
                    // The program changed since: the place's own record of the test.
                    rows.push_back({1000000 + ++unknown,
                                    reports::GroupRowBuilder::recordedSubTest(p, prefix, s.kind)});
                }
                // The pointer stays valid because nothing more is pushed for this sub-test once it
                // is set. The next sub-test starts with its own null pointer, as a push may move
                // the vector's elements.
                row = &rows.back();
            }
            const int n = p.value("PPositionCh").toInt();
            if (s.kind == data::PointKind::CountingDevice)
                reports::GroupRowBuilder::setCountingDevice(row->values, n, code == 1);
            else
                reports::GroupRowBuilder::setPulse(row->values, n, code == 1);
        }
    }
    // Stable, so rows with equal numbers keep the order they were pushed in: error points first,
    // then sub-tests.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GroupRow& a, const GroupRow& b) { return a.order < b.order; });
    for (const GroupRow& r : rows)
        reports::GroupRowBuilder::append(r.values, group);

    data.add(tip);
    data.add(par);
    data.add(res);
    data.add(reports::TestResumptions::Dataset(archived.Resumptions));
    data.add(reports::TestReferences::Dataset(archived.References));
    data.add(reports::TestSignOff::Dataset(archived.SignOff, archived.Stand));
    data.add(numbers);
    data.add(group);
    // Is given nothing but `data`, so it has to come after the results have been added.
    reports::ErrorCurveData::Add(data);

    data.add(reports::ReportBuilder::ProtocolData(archived.Protocol));
}

} // namespace provixm::catalog
