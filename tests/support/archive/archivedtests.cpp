/*
 * Builds the data of finished tests and writes them to an archive database. FinishedTest fills
 * three linked datasets for the test, its places and its points, with values computed from the
 * place and point numbers, so they come out the same on each run. AddKeptAlongside then extends
 * that data, looking up the results dataset by name to add columns to it. ArchiveTests repeats
 * these steps for each test and hands the data to ArchiveWriter.
 */
#include "archivedtests.h"

#include "core/data/uncertaintystore.h"
#include "core/reports/archivewriter.h"
#include "core/reports/reportschema.h"
#include "core/reports/testreferences.h"
#include "core/reports/testresumptions.h"

#include <QDateTime>
#include <QTimeZone>

namespace provixm::labarchive::test {

reports::ReportData FinishedTest(int places, int points, const QString& numberPrefix, qint64 tipKey,
                                 qint64 testKey) {
    using reports::ReportDataset;
    ReportDataset tip(QStringLiteral("Тип"));
    for (const char* f : {"Key", "PDate", "PPointerTip", "PPointerTest"})
        tip.addField(QLatin1String(f), QLatin1String(f));
    const int t = tip.appendRow();
    tip.setValue(t, "Key", 1);
    // Has no time zone given, so it is local time, unlike the UTC times in AddKeptAlongside.
    tip.setValue(t, "PDate", QDateTime(QDate(2026, 3, 14), QTime(10, 30, 5)));
    tip.setValue(t, "PPointerTip", tipKey);
    tip.setValue(t, "PPointerTest", testKey);

    ReportDataset par(QStringLiteral("Параметры"));
    for (const char* f :
         {"Key", "PPositionCH", "PNumber", "PSensitivity", "PSensitivityTimeM",
          "PSensitivityPersentU", "PSensitivityPersentI", "PSensitivityNumPoint", "PSamochod",
          "PSamochodTimeM", "PSamochodPersentU", "PSamochodNumPoint", "PSchDevS", "PSchDev",
          "PSchDevNumPoint", "PSchDevPersentU", "PSchDevTimeM", "PTotal"})
        par.addField(QLatin1String(f), QLatin1String(f));
    // The links go down in two steps: places hang on the test by Key, and points hang on their
    // place by PPositionCH.
    par.setMaster(QStringLiteral("Тип"), QStringLiteral("Key"), QStringLiteral("Key"));

    ReportDataset res(QStringLiteral("Результаты"));
    for (const char* f :
         {"PPositionCH", "PPointNumber", "PPersentU", "PPersentI", "PMeasure", "PSKOMeasure",
          "PMeasureMax", "PMeasureMin", "PCountMeasure", "PAngle", "PKM", "PTimeS", "PPhaseUA",
          "PPhaseUB", "PPhaseUC", "PPhaseIA", "PPhaseIB", "PPhaseIC"})
        res.addField(QLatin1String(f), QLatin1String(f));
    res.setMaster(QStringLiteral("Параметры"), QStringLiteral("PPositionCH"),
                  QStringLiteral("PPositionCH"));

    for (int place = 1; place <= places; ++place) {
        const int p = par.appendRow();
        // Equals the Key of the single test row, which ties every place to it.
        par.setValue(p, "Key", 1);
        par.setValue(p, "PPositionCH", place);
        // With the prefix that ArchiveTests passes, place 2 of the third test becomes "M3-2".
        par.setValue(p, "PNumber", QStringLiteral("%1-%2").arg(numberPrefix).arg(place));
        par.setValue(p, "PSensitivity", 1);
        par.setValue(p, "PSensitivityPersentI", 0.4);
        par.setValue(p, "PSamochod", 2);
        par.setValue(p, "PSchDevS", QStringLiteral("Не проводился"));
        par.setValue(p, "PSchDev", 0);
        // Only place 2 gets the total 2, so a test with two or more places contains both values.
        par.setValue(p, "PTotal", place == 2 ? 2 : 1);
        for (int n = 1; n <= points; ++n) {
            const int r = res.appendRow();
            res.setValue(r, "PPositionCH", place);
            res.setValue(r, "PPointNumber", n);
            res.setValue(r, "PPersentU", 100);
            res.setValue(r, "PPersentI", 5.0 * n);
            // Differs by place and point: place 2, point 3 gives 0.03 - 0.6 = -0.57.
            res.setValue(r, "PMeasure", 0.01 * n - 0.3 * place);
            res.setValue(r, "PSKOMeasure", 0.002);
            res.setValue(r, "PMeasureMax", 1.0);
            res.setValue(r, "PMeasureMin", -1.0);
            res.setValue(r, "PCountMeasure", 5);
            // Odd points get angle 0 with factor "1", even ones 60 with "0.5 L", which agree
            // because cos 60° is 0.5.
            res.setValue(r, "PAngle", n % 2 ? 0 : 60);
            res.setValue(r, "PKM", n % 2 ? QStringLiteral("1") : QStringLiteral("0.5 L"));
            res.setValue(r, "PTimeS", QStringLiteral("10"));
            res.setValue(r, "PPhaseUA", 1);
            // Voltage phase B is on at odd points and off at even ones, so both phase patterns
            // occur.
            res.setValue(r, "PPhaseUB", n % 2);
            res.setValue(r, "PPhaseUC", 1);
            res.setValue(r, "PPhaseIA", 1);
            res.setValue(r, "PPhaseIB", 0);
            res.setValue(r, "PPhaseIC", 1);
        }
    }
    reports::ReportData data;
    data.add(tip);
    data.add(par);
    data.add(res);
    return data;
}

void AddKeptAlongside(reports::ReportData& data) {
    reports::ReportDataset rule = reports::ReportSchema::Uncertainty();
    const int r = rule.appendRow();
    rule.setValue(r, "PDecisionRule", QStringLiteral("с защитной полосой"));
    rule.setValue(r, "PCoverage", 2);
    data.add(rule);
    // Data without a results dataset just goes without the extra columns; the other datasets are
    // still added.
    if (reports::ReportDataset* res = data.find(QStringLiteral("Результаты"))) {
        const QStringList& columns = data::UncertaintyStore::ResultColumns();
        // The columns have to exist before the loop below fills them. The third column of row 4
        // gets 0.003 + 0.0004 = 0.0034.
        for (const QString& c : columns)
            res->addField(c, c);
        for (int row = 0; row < res->rowCount(); ++row)
            for (int c = 0; c < columns.size(); ++c)
                res->setValue(row, columns[c], 0.001 * (c + 1) + 0.0001 * row);
    }
    // One interruption of 15 min 30 s on the day of the test.
    data.add(reports::TestResumptions::Dataset(
        {{QDateTime(QDate(2026, 3, 14), QTime(10, 40), Qt::UTC),
          QDateTime(QDate(2026, 3, 14), QTime(10, 55, 30), Qt::UTC)}}));
    data::ReferenceStandard meter;
    meter.Name = QStringLiteral("Счетчик образцовый");
    meter.Kind = QStringLiteral("meter");
    meter.Type = QStringLiteral("ЦЭ7008");
    meter.Serial = QStringLiteral("0451");
    meter.AccuracyClass = 0.05;
    meter.Certificate = QStringLiteral("С-17");
    // Earlier than the test date of 14 March, so this standard counts as expired and carries who
    // accepted it and when.
    meter.ValidUntil = QDate(2026, 3, 1);
    meter.ExpiredAcceptedBy = QStringLiteral("operator");
    meter.ExpiredAcceptedAt = QDateTime(QDate(2026, 3, 14), QTime(10, 29), Qt::UTC);
    // Starts as a copy, so type, accuracy class and certificate stay the same as the meter's.
    data::ReferenceStandard source = meter;
    source.Name = QStringLiteral("Источник");
    source.Kind = QStringLiteral("source");
    source.Serial = QStringLiteral("И-9");
    source.ValidUntil = QDate(2027, 1, 1);
    // The copy is valid until 2027, so the acceptance taken over from the expired meter has to be
    // emptied.
    source.ExpiredAcceptedBy.clear();
    source.ExpiredAcceptedAt = QDateTime();
    data.add(reports::TestReferences::Dataset({meter, source}));
}

bool ArchiveTests(QSqlDatabase db, int count, int places, int points, QString* error, bool kept) {
    // Counts from 1, as the number goes into the serial prefix. A count of 0 writes nothing and
    // still returns true.
    for (int i = 1; i <= count; ++i) {
        reports::ReportData data = FinishedTest(places, points, QStringLiteral("M%1").arg(i));
        if (kept)
            AddKeptAlongside(data);
        // The first failed write ends the loop, with the error text left to the writer; later
        // tests are not attempted.
        if (!reports::ArchiveWriter::Write(db, data, error))
            return false;
    }
    return true;
}

} // namespace provixm::labarchive::test
