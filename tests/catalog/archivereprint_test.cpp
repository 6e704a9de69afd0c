/*
 * These tests check that a protocol rebuilt from the archive equals the one printed right after
 * the test ran. LoadVerification fills a session with points and results, StoreProgram puts the
 * same points into the database as the current program, and assembly builds the report and writes
 * it to the archive. ArchiveReprint::Build then recreates the datasets from the database and the
 * key in TMeasure, and ExpectSameTexts compares them cell by cell. Later tests delete or change
 * the type and program in between, and the last one goes through FileArchiveReader to finished
 * HTML.
 */
#include "archivefixture.h"
#include "core/catalog/archivereprint.h"
#include "core/catalog/filearchivereader.h"
#include "core/catalog/programstore.h"
#include "core/catalog/tipstore.h"
#include "core/reports/protocolmetadata.h"
#include "core/reports/protocoltemplate.h"
#include "finishedtest.h"

#include <QSqlQuery>

#include <QDir>

using namespace provixm;
using namespace provixm::reports;
using provixm::reports::test::ArchiveTest;

namespace {

// Places 1 and 2 of a finished verification: four error points (power factors 1, 0.5 L, 0.8 C),
// then sensitivity, creep and the counting device. Place 1 passes everything; place 2 fails the
// sensitivity, creeps and its counting device is out of limits.
QVector<data::TestPoint> LoadVerification(session::Session& s) {
    // Ends up with seven rows, numbered 1 to 7 in the order they are appended; the caller can pass
    // them on to StoreProgram.
    QVector<data::TestPoint> rows;
    // Indexed by n - 1, so point 2 takes {0.5, 1} and point 4 takes {-1, 0}.
    const struct {
        double km;
        int lc;
    } factors[] = {{1, 0}, {0.5, 1}, {0.8, 2}, {-1, 0}};
    // Odd points get 100 and even ones 10, so neighbouring points differ in load as well as in
    // power factor.
    for (int n = 1; n <= 4; ++n)
        rows.append(sample::ErrorPoint(n, n % 2 ? 100 : 10, factors[n - 1].km, factors[n - 1].lc));
    // Modes 1, 2 and 3 become points 5, 6 and 7, following straight on from the error points.
    for (int mode : {1, 2, 3})
        rows.append(sample::ExtraPoint(4 + mode, mode));
    s.setWorkingMode(session::WorkingMode::AutoVerification);
    // Two of the three places are in use, which must agree with the places ticked in TwoPlaces.
    s.Stend.ChannelInUse = {true, true, false};
    s.Points.SetRows(rows);
    // One slot more than there are points, because the results below are addressed by point
    // numbers that start at 1.
    s.resizeResults(rows.size() + 1);
    // The formulas give fixed values that differ between the two places, so a mix-up of places
    // changes the texts. Point 1 of place 1 gives (20 % 21 - 10) * 0.0473 = 0.473, and place 2
    // gives (33 % 21 - 10) * 0.0473 = 0.0946. Errors repeat after three points, but the last
    // argument then differs: 0.004 for point 1 and 0.007 for point 4, both at place 1.
    for (int n = 1; n <= 4; ++n)
        for (int c = 1; c <= 2; ++c)
            sample::Measure(s.PointResults, n, c, ((n * 7 + c * 13) % 21 - 10) * 0.0473,
                            0.002 + 0.001 * ((n + c) % 9));
    // The arguments are point, place and state. The passing state is opposite for the two tests:
    // place 1 passes sensitivity (point 5) with 3 and creep (point 6) with 0, while place 2 fails
    // them with 1 and 3.
    sample::PulseState(s.PointResults, 5, 1, 3);
    sample::PulseState(s.PointResults, 5, 2, 1);
    sample::PulseState(s.PointResults, 6, 1, 0);
    sample::PulseState(s.PointResults, 6, 2, 3);
    // The counting device, point 7: 0.1 is within the limits and 0.9 is not.
    sample::Measure(s.PointResults, 7, 1, 0.1);
    sample::Measure(s.PointResults, 7, 2, 0.9);
    return rows;
}

// The program the points were loaded from, numbered as in the file (10, 20, …), made current.
void StoreProgram(data::TDM& dm, const QVector<data::TestPoint>& rows) {
    // A failed ASSERT in this helper returns from the helper only; the calling test carries on.
    QSqlQuery q(dm.database());
    ASSERT_TRUE(q.exec("insert into TTest (PNameTable) values ('Архивная')"));
    // The program's new key goes into PSecIndex of each point and is what ties the points to it.
    const qint64 key = q.lastInsertId().toLongLong();
    for (const data::TestPoint& p : rows) {
        q.prepare("insert into TTestPoint (PSecIndex, PNumPoint, PNumPoint1, PPersentU, PPhaseUA, "
                  "PPhaseUB, PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PLC, "
                  "PFrequency, PTimeS, PMeasureMax, PMeasureMin, PCountMeasure, PMode, PEnergy, "
                  "PTarif) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        // Values are bound by position, so their order must follow the column list above, 21 in
        // both. The number from PNumPointBuf goes into the column PNumPoint1, and phase flags are
        // turned into integers. A column added in one place has to be added in the other, together
        // with its question mark.
        for (const QVariant& v : {QVariant(key),
                                  QVariant(p.PNumPoint),
                                  QVariant(p.PNumPointBuf),
                                  QVariant(p.PPersentU),
                                  QVariant(int(p.PPhaseUA)),
                                  QVariant(int(p.PPhaseUB)),
                                  QVariant(int(p.PPhaseUC)),
                                  QVariant(p.PPersentI),
                                  QVariant(int(p.PPhaseIA)),
                                  QVariant(int(p.PPhaseIB)),
                                  QVariant(int(p.PPhaseIC)),
                                  QVariant(p.PKM),
                                  QVariant(p.PLC),
                                  QVariant(p.PFrequency),
                                  QVariant(p.PTimeS),
                                  QVariant(p.PMeasureMax),
                                  QVariant(p.PMeasureMin),
                                  QVariant(p.PCountMeasure),
                                  QVariant(data::ToNumber(p.PMode)),
                                  QVariant(p.PEnergy),
                                  QVariant(p.PTarif)})
            q.addBindValue(v);
        ASSERT_TRUE(q.exec());
    }
    // The rows were inserted with a separate query, so the tables of dm are refreshed before the
    // new program is looked up by key and made current.
    ASSERT_TRUE(dm.Refresh(false).done);
    ASSERT_TRUE(dm.ADOTest1().locate(QStringLiteral("PIndex"), key));
}

// Numbers line up with Checked by index: place 1 is meter 1001, place 2 is 1002, and the unused
// third place has no number. The reader test searches the printed protocol for these two.
ReportSelection TwoPlaces() {
    ReportSelection s;
    s.Checked = {true, true, false};
    s.Numbers = {"1001", "1002", ""};
    return s;
}

// The dataset as a template shows it: every field's text in every row.
void ExpectSameTexts(const ReportDataset& printed, const ReportDataset& reprinted) {
    // Names the dataset in failure messages, since this function is called for several of them in
    // a row.
    SCOPED_TRACE(printed.name().toStdString());
    // Both sizes are asserted first because the loops index the two datasets with the same row and
    // field. Fields are matched by position.
    ASSERT_EQ(printed.rowCount(), reprinted.rowCount());
    ASSERT_EQ(printed.fields().size(), reprinted.fields().size());
    for (int r = 0; r < printed.rowCount(); ++r)
        for (int f = 0; f < printed.fields().size(); ++f)
            EXPECT_EQ(printed.text(r, f), reprinted.text(r, f))
                << "row " << r << " field " << printed.fields()[f].name.toStdString();
}

} // namespace

// The basic guarantee, with type and program still in place: the comparison goes from datasets to
// values to rendered protocols.
TEST_F(ArchiveTest, ReprintDatasetsMatchThoseOfTheTestPrintedRightAfterItRan) {
    StoreProgram(*dm, LoadVerification(session));
    // Building the report and writing it to the archive come first, because the reprint gets
    // nothing but the database and the key of the archived test.
    ReportData printed;
    assembly->Build(TwoPlaces(), printed);
    ASSERT_TRUE(assembly->WriteArchive(printed));
    // There is no condition in the query, so it relies on TMeasure holding just the test written
    // above.
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();

    ReportData reprinted;
    QString error;
    ASSERT_TRUE(catalog::ArchiveReprint::Build(dm->database(), measure, reprinted, &error))
        << error.toStdString();
    // The group protocol is left out here and compared further down, after its row count has been
    // checked.
    for (const char* name : {"Тип", "Параметры", "Результаты", "Номера", "Данные для протокола",
                             "Кривая погрешности"}) {
        const ReportDataset* a = printed.find(QString::fromUtf8(name));
        const ReportDataset* b = reprinted.find(QString::fromUtf8(name));
        ASSERT_TRUE(a && b) << name;
        ExpectSameTexts(*a, *b);
    }
    // Compared as ISO text, which stops at whole seconds, so a fraction of a second lost in
    // storage does not matter.
    EXPECT_EQ(reprinted.find("Тип")->value(0, "PDate").toDateTime().toString(Qt::ISODate),
              printed.find("Тип")->value(0, "PDate").toDateTime().toString(Qt::ISODate));
    // Row 1 is place 2, which failed its additional tests; the reprint has to bring back that
    // verdict too.
    EXPECT_EQ(reprinted.find("Параметры")->value(1, "PTotalS").toString(), "Не годен");
    EXPECT_EQ(reprinted.find("Результаты")->rowCount(), 8); // four error points of two meters

    // The group protocol, its additional tests completed from the program they ran from.
    const ReportDataset& g1 = *printed.find("Групповой");
    ASSERT_EQ(g1.rowCount(), 7); // four error points and the three additional tests
    ExpectSameTexts(g1, *reprinted.find("Групповой"));

    // The same template renders both to the same protocol but for the moment of printing.
    ProtocolTemplate t;
    for (const char* name : {"/protocol.html", "/group_protocol.html", "/protocol_curve.html"}) {
        // Tells which of the three templates a failure belongs to.
        SCOPED_TRACE(name);
        ASSERT_TRUE(t.load(QStringLiteral(PROVIXM_REPORT_DIR) + QLatin1String(name)));
        const std::optional<QString> a = t.render(printed);
        const std::optional<QString> b = t.render(reprinted);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b);
    }
}

// Here the deletion goes through the stores, which leave copies for the archive, so the reprint
// must lose nothing.
TEST_F(ArchiveTest, AReprintAfterTheTypeAndTheProgramWereDeletedPrintsAsBefore) {
    StoreProgram(*dm, LoadVerification(session));
    ReportData printed;
    assembly->Build(TwoPlaces(), printed);
    ASSERT_TRUE(assembly->WriteArchive(printed));
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();
    const int tip = Scalar("select PPointerTip from TMeasure").toInt();
    const int test = Scalar("select PPointerTest from TMeasure").toInt();
    // A reprint made while the live rows still exist serves as the reference for the one made
    // after the deletion.
    ReportData before;
    QString error;
    ASSERT_TRUE(catalog::ArchiveReprint::Build(dm->database(), measure, before, &error));

    ASSERT_TRUE(catalog::TipStore(dm->database()).remove(tip, &error)) << error.toStdString();
    ASSERT_TRUE(catalog::ProgramStore(dm->database()).remove(test, &error)) << error.toStdString();
    // Confirms that neither the type nor the program's points remain in the live tables, so the
    // second reprint cannot be reading them.
    ASSERT_EQ(Scalar("select count(*) from TTip where PIndex = ?", {tip}).toInt(), 0);
    ASSERT_EQ(Scalar("select count(*) from TTestPoint where PSecIndex = ?", {test}).toInt(), 0);

    ReportData after;
    ASSERT_TRUE(catalog::ArchiveReprint::Build(dm->database(), measure, after, &error))
        << error.toStdString();
    for (const char* name : {"Тип", "Параметры", "Результаты", "Номера", "Групповой"}) {
        const ReportDataset* a = before.find(QString::fromUtf8(name));
        const ReportDataset* b = after.find(QString::fromUtf8(name));
        ASSERT_TRUE(a && b) << name;
        ExpectSameTexts(*a, *b);
    }
    // The type's fields are there, and the additional tests still take the program's points.
    const ReportDataset& type = *after.find("Тип");
    EXPECT_EQ(type.value(0, "PTip").toString(), printed.find("Тип")->value(0, "PTip").toString());
    // Two empty texts would also be equal, so the type's name is checked to be present as well.
    EXPECT_FALSE(type.value(0, "PTip").toString().isEmpty());
    ExpectSameTexts(*printed.find("Групповой"), *after.find("Групповой"));
}

// StoreProgram is not called: this test is about the type alone, and the group protocol is not
// compared.
TEST_F(ArchiveTest, AReprintAfterTheTypeWasDeletedKeepsTheMetersAndTheirErrors) {
    LoadVerification(session);
    ReportData printed;
    assembly->Build(TwoPlaces(), printed);
    ASSERT_TRUE(assembly->WriteArchive(printed));
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();
    const int tip = Scalar("select PPointerTip from TMeasure").toInt();
    // Deleted by a program that keeps no copy of the type for the archive.
    ASSERT_TRUE(Exec(QStringLiteral("delete from TTip where PIndex = %1").arg(tip)));

    ReportData reprinted;
    QString error;
    // The reprint succeeds although the type cannot be found anywhere.
    ASSERT_TRUE(catalog::ArchiveReprint::Build(dm->database(), measure, reprinted, &error));
    const ReportDataset& type = *reprinted.find("Тип");
    // The key comes from the archived test itself and survives, while the name, which only the
    // type's row held, is empty.
    EXPECT_EQ(type.value(0, "PPointerTip").toInt(), tip);
    EXPECT_EQ(type.value(0, "PTip").toString(), QString());
    ExpectSameTexts(*printed.find("Параметры"), *reprinted.find("Параметры"));
    ExpectSameTexts(*printed.find("Результаты"), *reprinted.find("Результаты"));
}

// The program loses its additional tests after the archive was written, so their rows must be
// rebuilt from what was recorded for the places.
TEST_F(ArchiveTest, AfterTheProgramChangedTheAdditionalTestsShowWhatThePlacesRecorded) {
    const QVector<data::TestPoint> rows = LoadVerification(session);
    StoreProgram(*dm, rows);
    ReportData printed;
    assembly->Build(TwoPlaces(), printed);
    ASSERT_TRUE(assembly->WriteArchive(printed));
    // Points in the file are numbered in tens, so this removes 50, 60 and 70, the three additional
    // tests, and leaves the four error points.
    ASSERT_TRUE(Exec("delete from TTestPoint where PNumPoint1 >= 50"));
    ReportData reprinted;
    QString error;
    ASSERT_TRUE(catalog::ArchiveReprint::Build(
        dm->database(), Scalar("select PIndex from TMeasure").toLongLong(), reprinted, &error));
    const ReportDataset& g = *reprinted.find("Групповой");
    // Still four error points and three additional tests, although the program now has only the
    // first four.
    ASSERT_EQ(g.rowCount(), 7);
    // The creep row: the program's own point number, its voltage and duration, both outcomes.
    EXPECT_EQ(g.value(5, "Mode").toString(), "с");
    EXPECT_EQ(g.value(5, "NumPoint").toInt(), rows[5].PNumPointBuf);
    EXPECT_EQ(g.value(5, "PersentU").toDouble(), rows[5].PPersentU);
    EXPECT_EQ(g.value(5, "TimeS").toString(), QString::number(rows[5].PTimeS));
    // Row 5 is point 6, where place 1 was given state 0 and place 2 state 3. Row 6 is the counting
    // device, with 0.9 at place 2.
    EXPECT_EQ(g.value(5, "MeasureAverage1").toString(), "нет");
    EXPECT_EQ(g.value(5, "MeasureAverage2").toString(), "есть");
    EXPECT_EQ(g.value(6, "MeasureAverage2").toString(), "Не годен");
}

// No test is archived at all here, so any key would do. A caller gets false together with a
// message it can show to the user.
TEST_F(ArchiveTest, AReprintOfATestNotInTheArchiveFailsAndSaysSo) {
    ReportData reprinted;
    QString error;
    EXPECT_FALSE(catalog::ArchiveReprint::Build(dm->database(), 4711, reprinted, &error));
    EXPECT_EQ(error, QStringLiteral("Испытание не найдено в архиве"));
}

// The browser's reader of the file prints an archived test's protocol from a template, with the
// protocol's metadata, and says why when it cannot.
TEST_F(ArchiveTest, TheFilesReaderPrintsTheProtocolOrSaysWhyNot) {
    StoreProgram(*dm, LoadVerification(session));
    ReportData printed;
    assembly->Build(TwoPlaces(), printed);
    ASSERT_TRUE(assembly->WriteArchive(printed));
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();
    // The reader is given just the database, not the session the test ran in.
    const catalog::FileArchiveReader reader(dm->database());
    const QString group = QStringLiteral(PROVIXM_REPORT_DIR "/group_protocol.html");

    QString error;
    const std::optional<QString> html = reader.protocolHtml(measure, group, &error);
    ASSERT_TRUE(html) << error.toStdString();
    // One number is looked for in the page and the other in the subject parsed back out of the
    // same HTML, so both the content and the metadata are covered.
    EXPECT_TRUE(html->contains(QStringLiteral("1002")));
    EXPECT_TRUE(ProtocolMetadata::Parse(*html).subject.contains(QStringLiteral("1001")));

    const QString missing = QStringLiteral(PROVIXM_REPORT_DIR "/no_such_protocol.html");
    // Each row breaks one thing and keeps the other valid: an unknown key with a good template,
    // then a good key with a template that does not exist.
    const struct {
        const char* what;
        qint64 measure;
        QString path;
        QString errorStart;
    } refusals[] = {
        {"test not in the archive", 4711, group, QStringLiteral("Испытание не найдено в архиве")},
        {"template that cannot be read", measure, missing,
         QStringLiteral("Шаблон %1 не прочитан").arg(missing)},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        // Without clearing, the message left by the previous row could be mistaken for this one's.
        error.clear();
        EXPECT_FALSE(reader.protocolHtml(r.measure, r.path, &error));
        // Only the beginning is compared, so the message may go on with details of the cause.
        EXPECT_TRUE(error.startsWith(r.errorStart)) << error.toStdString();
    }
}
