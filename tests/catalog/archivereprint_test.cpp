#include "archivefixture.h"
#include "catalog/archivereprint.h"
#include "catalog/tipstore.h"
#include "finishedtest.h"
#include "reports/protocoltemplate.h"

#include <QDir>

using namespace provixm;
using namespace provixm::reports;
using provixm::reports::test::ArchiveTest;

namespace {

// Places 1 and 2 of a finished verification: four error points (power factors 1, 0.5 L, 0.8 C),
// then sensitivity, creep and the counting device. Place 1 passes everything; place 2 fails the
// sensitivity, creeps and its counting device is out of limits.
void LoadVerification(session::Session& s) {
    QVector<data::TestPoint> rows;
    const struct {
        double km;
        int lc;
    } factors[] = {{1, 0}, {0.5, 1}, {0.8, 2}, {-1, 0}};
    for (int n = 1; n <= 4; ++n)
        rows.append(sample::ErrorPoint(n, n % 2 ? 100 : 10, factors[n - 1].km, factors[n - 1].lc));
    for (int mode : {1, 2, 3})
        rows.append(sample::ExtraPoint(4 + mode, mode));
    s.SetWorkingMode(session::WorkingMode::AutoVerification);
    s.Stend.ChannelInUse = {true, true, false};
    s.Points.SetRows(rows);
    s.ResizeResults(rows.size() + 1);
    for (int n = 1; n <= 4; ++n)
        for (int c = 1; c <= 2; ++c)
            sample::Measure(s.PointResults, n, c, ((n * 7 + c * 13) % 21 - 10) * 0.0473,
                            0.002 + 0.001 * ((n + c) % 9));
    sample::PulseState(s.PointResults, 5, 1, 3);
    sample::PulseState(s.PointResults, 5, 2, 1);
    sample::PulseState(s.PointResults, 6, 1, 0);
    sample::PulseState(s.PointResults, 6, 2, 3);
    sample::Measure(s.PointResults, 7, 1, 0.1);
    sample::Measure(s.PointResults, 7, 2, 0.9);
}

ReportSelection TwoPlaces() {
    ReportSelection s;
    s.Checked = {true, true, false};
    s.Numbers = {"1001", "1002", ""};
    return s;
}

// The dataset as a template shows it: every field's text in every row.
void ExpectSameTexts(const ReportDataset& printed, const ReportDataset& reprinted) {
    SCOPED_TRACE(printed.name().toStdString());
    ASSERT_EQ(printed.rowCount(), reprinted.rowCount());
    ASSERT_EQ(printed.fields().size(), reprinted.fields().size());
    for (int r = 0; r < printed.rowCount(); ++r)
        for (int f = 0; f < printed.fields().size(); ++f)
            EXPECT_EQ(printed.text(r, f), reprinted.text(r, f))
                << "row " << r << " field " << printed.fields()[f].name.toStdString();
}

} // namespace

TEST_F(ArchiveTest, ReprintDatasetsMatchThoseOfTheTestPrintedRightAfterItRan) {
    LoadVerification(session);
    ReportData printed;
    assembly->Build(TwoPlaces(), printed);
    ASSERT_TRUE(assembly->WriteArchive(printed));
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();

    ReportData reprinted;
    QString error;
    ASSERT_TRUE(catalog::ArchiveReprint::Build(dm->database(), measure, reprinted, &error))
        << error.toStdString();
    for (const char* name : {"Тип", "Параметры", "Результаты", "Номера", "Данные для протокола"}) {
        const ReportDataset* a = printed.find(QString::fromUtf8(name));
        const ReportDataset* b = reprinted.find(QString::fromUtf8(name));
        ASSERT_TRUE(a && b) << name;
        ExpectSameTexts(*a, *b);
    }
    EXPECT_EQ(reprinted.find("Тип")->value(0, "PDate").toDateTime().toString(Qt::ISODate),
              printed.find("Тип")->value(0, "PDate").toDateTime().toString(Qt::ISODate));
    EXPECT_EQ(reprinted.find("Параметры")->value(1, "PTotalS").toString(), "Не годен");
    EXPECT_EQ(reprinted.find("Результаты")->rowCount(), 8); // four error points of two meters

    // The group protocol: the error points field by field; the sub-tests by their outcomes.
    const ReportDataset& g1 = *printed.find("Групповой");
    const ReportDataset& g2 = *reprinted.find("Групповой");
    ASSERT_EQ(g1.rowCount(), 7); // four error points and the three additional tests
    ASSERT_EQ(g1.rowCount(), g2.rowCount());
    for (int r = 0; r < g1.rowCount(); ++r) {
        SCOPED_TRACE(r);
        const bool errorPoint = g1.value(r, "Mode").toString() == QStringLiteral("п");
        for (int f = 0; f < g1.fields().size(); ++f) {
            const QString field = g1.fields()[f].name;
            if (!errorPoint && !QStringList{"Mode", "PersentU", "TimeS", "MeasureAverage1",
                                            "MeasureAverage2", "MeasureSKO1", "MeasureSKO2"}
                                    .contains(field))
                continue;
            EXPECT_EQ(g1.text(r, f), g2.text(r, f)) << field.toStdString();
        }
    }

    // The same template renders both to the same protocol but for the moment of printing.
    ProtocolTemplate t;
    ASSERT_TRUE(t.load(QStringLiteral(PROVIXM_REPORT_DIR "/protocol.html")));
    const std::optional<QString> a = t.render(printed);
    const std::optional<QString> b = t.render(reprinted);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
}

TEST_F(ArchiveTest, AReprintAfterTheTypeWasDeletedKeepsTheMetersAndTheirErrors) {
    LoadVerification(session);
    ReportData printed;
    assembly->Build(TwoPlaces(), printed);
    ASSERT_TRUE(assembly->WriteArchive(printed));
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();
    const int tip = Scalar("select PPointerTip from TMeasure").toInt();
    QString error;
    ASSERT_TRUE(catalog::TipStore(dm->database()).Remove(tip, &error));

    ReportData reprinted;
    ASSERT_TRUE(catalog::ArchiveReprint::Build(dm->database(), measure, reprinted, &error));
    const ReportDataset& type = *reprinted.find("Тип");
    EXPECT_EQ(type.value(0, "PPointerTip").toInt(), tip);
    EXPECT_EQ(type.value(0, "PTip").toString(), QString());
    ExpectSameTexts(*printed.find("Параметры"), *reprinted.find("Параметры"));
    ExpectSameTexts(*printed.find("Результаты"), *reprinted.find("Результаты"));
}

TEST_F(ArchiveTest, AReprintOfATestNotInTheArchiveFailsAndSaysSo) {
    ReportData reprinted;
    QString error;
    EXPECT_FALSE(catalog::ArchiveReprint::Build(dm->database(), 4711, reprinted, &error));
    EXPECT_EQ(error, QStringLiteral("Испытание не найдено в архиве"));
}
