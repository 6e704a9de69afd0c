// The page "Диаграма": the eleven lines as the core fills them, the channel boxes, "Данные" and
// "Допуск" deciding what is shown, the picture saved as a bitmap or PNG, and the choices kept
// across a restart.
#include "core/reports/errorcurvebuilder.h"
#include "gui/widgets/errorcurveview.h"
#include "gui/widgets/resultchart.h"
#include "resultsfixture.h"
#include "screenshot.h"

#include <QApplication>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QValueAxis>
#include <functional>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;

namespace {

const QColor kOrange(0xFF, 0x80, 0x40);
const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

// The numbers of the lines drawn.
QList<int> Visible(const ResultChart& chart) {
    // Filled in ascending order, so it can be compared directly with a written list. It asks each
    // series for its own flag, which does not depend on the window being on screen.
    QList<int> shown;
    for (int n = 1; n <= 11; ++n)
        if (chart.Series(n)->isVisible())
            shown << n;
    return shown;
}

// The operator clicks the box itself, at the left end of the check box or radio button.
void ClickBox(QAbstractButton* box) {
    // A check box or radio button reacts only on its indicator and text. A click in the middle of
    // a box stretched by its layout could land on empty space and do nothing.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Runs `answer` on the next modal widget that opens, once it is shown.
void AnswerNextModal(std::function<void(QWidget*)> answer, QWidget* notThis = nullptr) {
    // A repeating timer, since a modal dialog runs its own event loop and the test's next line
    // waits until it closes. The timer goes on firing inside that loop, so this has to be called
    // before the dialog is opened.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer, notThis] {
        QWidget* modal = QApplication::activeModalWidget();
        // `notThis` is a dialog already open. While it is still the active modal widget the poll
        // goes on, until the question on top of it appears.
        if (!modal || modal == notThis || !modal->isVisible())
            return;
        // Stopped before the answer runs: the answer may open another modal loop, in which a
        // running timer would fire again and answer twice.
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

// The operator goes to the file's folder and types its name in the save dialog.
void Type(QFileDialog* dialog, const QString& file) {
    // The folder is set first and the name typed without its path, as an operator would do it.
    dialog->setDirectory(QFileInfo(file).path());
    // The name of the line edit in Qt's own file dialog. A native dialog of the platform has no
    // such child, and the check below would fail.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(QFileInfo(file).fileName());
}

// Counts exact matches only. Pixels blended at the smoothed edge of a line are left out, so the
// tests compare with a low bound and not with an expected number.
int CountColour(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// The page on its own, built on the fixture's session and settings. The fixture has to be started
// first and has to outlive the page, which is why each test declares it earlier.
class ChartPage {
public:
    explicit ChartPage(ResultsFixture& f) : chart(f.S(), *f.settings) {
        chart.resize(800, 450);
        chart.show();
    }
    // Looks the child up by object name and type. It gives null when there is none, so a renamed
    // or missing control shows up here.
    template <typename W> W* Find(const QString& name) { return chart.findChild<W*>(name); }
    ResultChart chart;
};

} // namespace

// Most tests follow one path: the fixture takes a result message, the session adds the point to a
// series of Chart1, and the page's line of the same number must match it. A slot ending in _data
// supplies the rows for the test of the same name, which then runs once for each row.
class ResultChartTest : public QObject {
    Q_OBJECT
private slots:
    void elevenLinesInTheirColours();
    void choicesDecideTheShownLines_data();
    void choicesDecideTheShownLines();
    void pointsAreAppendedToTheirLines();
    void valuesWhileHiddenAreDrawnWhenShown();
    void aDenseLineIsDrawnWithoutPointerCircles();
    void clearingEmptiesEveryLine();
    void pictureSavedAsBitmapOrPng_data();
    void pictureSavedAsBitmapOrPng();
    void saveAsksForTheFileAndConfirmsOverwriting();
    void choicesKeptAcrossARestart();
    void manualStartTicksThePlacesInUseAndTheAxisStartsAtZero();
    void errorCurveOfTheRunningTestShownByItsBox();
};

void ResultChartTest::elevenLinesInTheirColours() {
    ResultsFixture f;
    f.Start();
    ChartPage page(f);
    QChart* chart = page.chart.Chart();
    QCOMPARE(chart->title(), QStringLiteral("Результат измерения"));
    QVERIFY(!chart->legend()->isVisible());
    QCOMPARE(chart->backgroundBrush().color(), QColor(Qt::white));
    QCOMPARE(chart->series().size(), 11);
    // Indexed by line number minus one, as the lines count from 1.
    const QColor colours[] = {kOrange, kOrange, kOrange, kBlue, kBlue, kBlue,
                              kGreen,  kGreen,  kGreen,  kRed,  kRed};
    for (int n = 1; n <= 11; ++n) {
        QLineSeries* line = page.chart.Series(n);
        QCOMPARE(line->objectName(), QStringLiteral("Series%1").arg(n));
        QCOMPARE(line->pen().color(), colours[n - 1]);
        // Pointer circles on the value lines, none on the tolerance lines.
        QCOMPARE(line->pointsVisible(), n <= 9);
    }
    for (int c = 1; c <= 3; ++c) {
        auto* box = page.Find<QCheckBox>(QStringLiteral("CBChan%1").arg(c));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Канал %1").arg(c));
        // The box takes the colour of its channel's first line: channel 2 gives index 3 * (2 - 1)
        // = 3, which is blue.
        QCOMPARE(box->palette().color(QPalette::WindowText), colours[3 * (c - 1)]);
    }
    auto* data = page.Find<QWidget>(QStringLiteral("RGChartMode"));
    QVERIFY(data);
    const QStringList items{QStringLiteral("Результат"), QStringLiteral("Среднее"),
                            QStringLiteral("СКО")};
    // The radio buttons are numbered from 0, and the number is also the offset of the line within
    // its channel.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(page.Find<QRadioButton>(QStringLiteral("RGChartMode%1").arg(i))->text(), items[i]);
    QCOMPARE(page.Find<QCheckBox>("CBDopusk")->text(), QStringLiteral("Допуск"));
    QCOMPARE(page.Find<QPushButton>("SpeedButton1")->text(), QStringLiteral("Сохранить"));
}

void ResultChartTest::choicesDecideTheShownLines_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("nothing ticked") << QStringList{} << QList<int>{};
    QTest::newRow("channel 1 values") << QStringList{"CBChan1"} << QList<int>{1};
    QTest::newRow("mean of channel 2 alone")
        << QStringList{"RGChartMode1", "CBChan2"} << QList<int>{5};
    QTest::newRow("mean of channel 2 with the tolerance lines")
        << QStringList{"CBChan2", "RGChartMode1", "CBDopusk"} << QList<int>{5, 10, 11};
    QTest::newRow("deviation of all three")
        << QStringList{"CBChan1", "CBChan2", "CBChan3", "RGChartMode2"} << QList<int>{3, 6, 9};
    // Channel 1 is clicked twice and ends unticked. Channel 3 with the mean leaves 6 + 1 + 1 = 8.
    QTest::newRow("channel 1 unticked hides all its lines")
        << QStringList{"CBChan1", "CBChan3", "RGChartMode1", "CBChan1"} << QList<int>{8};
    QTest::newRow("tolerance ticked and unticked")
        << QStringList{"CBDopusk", "CBChan3", "CBDopusk"} << QList<int>{7};
}

void ResultChartTest::choicesDecideTheShownLines() {
    QFETCH(QStringList, clicks);
    QFETCH(QList<int>, shown);
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    ChartPage page(f);
    QVERIFY(QTest::qWaitForWindowExposed(&page.chart));
    for (const char* message : {"C1 0.1", "C2 0.2", "C3 0.3", "C1 0.4"})
        f.Result(message);
    // The clicks are made in the order of the row, so the rows also cover a mode chosen before and
    // after its channel is ticked.
    for (const QString& name : clicks) {
        auto* button = page.Find<QAbstractButton>(name);
        QVERIFY2(button, qPrintable(name));
        ClickBox(button);
    }
    QCOMPARE(Visible(page.chart), shown);
    // The lines drawn are the series the core shows.
    for (int n = 1; n <= 11; ++n)
        QCOMPARE(f.S().Chart1.Series(n).Active(), shown.contains(n));
}

void ResultChartTest::pointsAreAppendedToTheirLines() {
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    // Arrives before the page exists, so the page has to take it over from the series when it is
    // made.
    f.Result("C1 0.25");
    ChartPage page(f);
    QVERIFY(QTest::qWaitForWindowExposed(&page.chart));
    // Channel 1 stays unticked, so the lines in sight are 4, 10 and 11. The axis check below goes
    // over these three.
    ClickBox(page.Find<QCheckBox>("CBChan2"));
    ClickBox(page.Find<QCheckBox>("CBDopusk"));
    // A point already there when the page was made is drawn too.
    QCOMPARE(page.chart.Series(1)->count(), 1);

    QLineSeries* values2 = page.chart.Series(4);
    // The two spies tell appending from rewriting: four results must give four added points and no
    // replacement of the whole line. Both ways would end with the same points, so the comparison
    // below cannot tell them apart.
    QSignalSpy added(values2, &QXYSeries::pointAdded);
    QSignalSpy replaced(values2, &QXYSeries::pointsReplaced);
    for (const char* message : {"C2 0.5", "C2 1.5", "C2 -0.75", "C2 0.125"})
        f.Result(message);
    QCOMPARE(added.count(), 4);
    QCOMPARE(replaced.count(), 0);
    for (int n = 1; n <= 11; ++n) {
        const session::ChartSeries& series = f.S().Chart1.Series(n);
        QLineSeries* line = page.chart.Series(n);
        // Hidden lines are compared as well: an unticked channel still has to hold its points,
        // ready to be shown.
        QCOMPARE(line->count(), series.Count());
        for (int i = 0; i < series.Count(); ++i)
            QCOMPARE(line->at(i), QPointF(series.Points()[i].x, series.Points()[i].y));
    }
    // The axes take in every shown point.
    auto* x = qobject_cast<QValueAxis*>(page.chart.Chart()->axes(Qt::Horizontal).first());
    auto* y = qobject_cast<QValueAxis*>(page.chart.Chart()->axes(Qt::Vertical).first());
    for (int n : {4, 10, 11})
        for (const QPointF& p : page.chart.Series(n)->points()) {
            QVERIFY(p.x() >= x->min() && p.x() <= x->max());
            QVERIFY(p.y() >= y->min() && p.y() <= y->max());
        }
    // The values of channel 2 run from -0.75 to 1.5, yet the axis has to reach down to -1.
    QVERIFY(y->min() <= -1 && y->max() >= 1.5);

    // A longer run of all three channels, to be looked at.
    ClickBox(page.Find<QCheckBox>("CBChan1"));
    ClickBox(page.Find<QCheckBox>("CBChan3"));
    for (const char* message : {"C1 0.31", "C3 -0.42", "C1 0.12", "C3 -0.18", "C1 0.47", "C3 0.05",
                                "C2 0.36", "C1 0.22", "C3 -0.61", "C2 0.92"})
        f.Result(message);
    // Of the ten messages four are for channel 3, which had no results before.
    QCOMPARE(page.chart.Series(7)->count(), 4);
    page.chart.resize(1000, 480);
    Screenshot::save(page.chart, QStringLiteral("result_chart"));
    ClickBox(page.Find<QRadioButton>("RGChartMode1"));
    Screenshot::save(page.chart, QStringLiteral("result_chart_mean"));
}

void ResultChartTest::valuesWhileHiddenAreDrawnWhenShown() {
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    ChartPage page(f);
    f.Result("C1 0.1");
    // The three results that follow arrive while the page is out of sight.
    page.chart.hide();
    for (const char* message : {"C1 0.2", "C1 -0.3", "C2 0.4"})
        f.Result(message);
    // Added to the series directly, since this point needs a colour other than its line's. Results
    // 0.1, 0.2 and -0.3 come before it, so it is the fourth point and has index 3 below.
    f.S().Chart1.Series(1).Add(4, 0.5, session::kRed);
    page.chart.show();
    // Compared right after show(), without waiting for events, so the lines must have caught up by
    // the time show() returns.
    for (int n = 1; n <= 11; ++n) {
        const session::ChartSeries& series = f.S().Chart1.Series(n);
        QLineSeries* line = page.chart.Series(n);
        QCOMPARE(line->count(), series.Count());
        for (int i = 0; i < series.Count(); ++i)
            QCOMPARE(line->at(i), QPointF(series.Points()[i].x, series.Points()[i].y));
    }
    // A point in a colour of its own keeps it, and the axes take in the values.
    QCOMPARE(
        page.chart.Series(1)->pointConfiguration(3).value(QXYSeries::PointConfiguration::Color),
        QVariant(QColor(kRed)));
    auto* y = qobject_cast<QValueAxis*>(page.chart.Chart()->axes(Qt::Vertical).first());
    QVERIFY(y->min() <= -0.3 && y->max() >= 0.5);
    // Shown again, the chart appends as before.
    f.Result("C1 0.6");
    // One more point on both sides: had the hidden points been added twice or left out, the counts
    // would differ.
    QCOMPARE(page.chart.Series(1)->count(), f.S().Chart1.Series(1).Count());
}

void ResultChartTest::aDenseLineIsDrawnWithoutPointerCircles() {
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    ChartPage page(f);
    QVERIFY(QTest::qWaitForWindowExposed(&page.chart));
    session::ChartSeries& values = f.S().Chart1.Series(1);
    // The circles depend on the room for each point. In a chart 800 wide, 60 points have roughly
    // 13 pixels each and keep them, while 400 points have about 2 and lose them.
    for (int i = 1; i <= 60; ++i)
        values.Add(i, 0.01 * i, session::kOrange);
    QVERIFY(page.chart.Series(1)->pointsVisible());
    for (int i = 61; i <= 400; ++i)
        values.Add(i, 0.01 * i, session::kOrange);
    QVERIFY(!page.chart.Series(1)->pointsVisible());
    QVERIFY(page.chart.Series(4)->pointsVisible());
    // A wider chart makes room for them again; a cleared line gets them back.
    page.chart.resize(4000, 450);
    // At a width of 4000 the same 400 points have about 10 pixels each. The wait is for the resize
    // to reach the chart.
    QTRY_VERIFY(page.chart.Series(1)->pointsVisible());
    page.chart.resize(800, 450);
    QTRY_VERIFY(!page.chart.Series(1)->pointsVisible());
    f.S().ClearChart();
    // Checked at the chart's 800 width, so it is the cleared line and not a wider chart that
    // brings the circles back.
    QVERIFY(page.chart.Series(1)->pointsVisible());
}

void ResultChartTest::clearingEmptiesEveryLine() {
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    ChartPage page(f);
    for (const char* message : {"C1 0.1", "C2 0.2", "C3 0.3"})
        f.Result(message);
    f.S().ClearChart();
    for (int n = 1; n <= 11; ++n)
        QCOMPARE(page.chart.Series(n)->count(), 0);
    f.Result("C3 0.6");
    // One point and not two: nothing from before the clearing comes back with the next result.
    QCOMPARE(page.chart.Series(7)->count(), 1);
    QCOMPARE(page.chart.Series(7)->at(0).y(), 0.6);
}

// The extension decides the format whatever its case, and a name that is not PNG falls back to a
// bitmap.
void ResultChartTest::pictureSavedAsBitmapOrPng_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bitmap") << "chart.bmp" << QByteArray("bmp");
    QTest::newRow("png") << "chart.png" << QByteArray("png");
    QTest::newRow("png in capitals") << "CHART.PNG" << QByteArray("png");
    QTest::newRow("any other name is a bitmap") << "chart.dat" << QByteArray("bmp");
}

void ResultChartTest::pictureSavedAsBitmapOrPng() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    ChartPage page(f);
    QVERIFY(QTest::qWaitForWindowExposed(&page.chart));
    // Channel 1 alone is ticked, so orange must be found in the picture and blue must not.
    ClickBox(page.Find<QCheckBox>("CBChan1"));
    for (const char* message : {"C1 0.1", "C1 0.6", "C1 -0.3", "C1 0.2"})
        f.Result(message);

    const QString file = f.dir.filePath(name);
    QVERIFY(page.chart.SaveTo(file));
    // Reads the format back from the saved file. The extension of chart.dat names no image format,
    // so there the reader has to recognise the bitmap by its content.
    QImageReader reader(file);
    QCOMPARE(reader.format(), format);
    const QImage picture = reader.read();
    QVERIFY(!picture.isNull());
    // The size of the chart view and not of the page: the boxes and the button are not part of the
    // picture.
    QCOMPARE(picture.size(), page.chart.View()->size());
    // White background with the orange line of channel 1 on it.
    QCOMPARE(picture.pixelColor(1, 1), QColor(Qt::white));
    QVERIFY(CountColour(picture, kOrange) > 20);
    QCOMPARE(CountColour(picture, kBlue), 0);

    // A folder that does not exist makes the save fail, and the result must say so.
    QVERIFY(!page.chart.SaveTo(f.dir.filePath(QStringLiteral("no such folder/") + name)));
}

void ResultChartTest::saveAsksForTheFileAndConfirmsOverwriting() {
    ResultsFixture f;
    f.Start();
    ChartPage page(f);
    QVERIFY(QTest::qWaitForWindowExposed(&page.chart));
    {
        // The dialog is examined without being opened. The block ends its life before the real
        // ones are shown.
        std::unique_ptr<QFileDialog> dialog(page.chart.MakeSaveDialog());
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->defaultSuffix(), QStringLiteral("bmp"));
        QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("*.bmp (*.bmp)"));
        QVERIFY(dialog->nameFilters().contains(QStringLiteral("*.png (*.png)")));
        // With this option off, Qt's dialog itself asks before it replaces an existing file.
        QVERIFY(!dialog->testOption(QFileDialog::DontConfirmOverwrite));
    }
    auto* save = page.Find<QPushButton>("SpeedButton1");
    const QString stem = f.dir.filePath(QStringLiteral("result"));

    // The name typed without an extension gets ".bmp".
    AnswerNextModal([stem](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        Type(dialog, stem);
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs, with its default suffix and its
        // question about overwriting.
        static_cast<QDialog*>(dialog)->accept();
    });
    // The click returns only when the dialog has closed. The answer therefore had to be arranged
    // before it, and the file can be checked straight after.
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(stem + ".bmp"));
    QFile::remove(stem + ".bmp");
    // Puts an empty file in place of the picture, so its size tells later whether it was replaced.
    QFile(stem + ".bmp").open(QIODevice::WriteOnly);

    // An existing file: the operator refuses to replace it, then cancels the dialog.
    QStringList questions;
    AnswerNextModal([&questions, stem](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        // Arranged before accept(), which does not return until the question has been answered.
        // The open dialog is passed as the one to ignore.
        AnswerNextModal(
            [&questions](QWidget* box) {
                auto* question = qobject_cast<QMessageBox*>(box);
                QVERIFY(question);
                questions << question->text();
                question->button(QMessageBox::No)->click();
            },
            dialog);
        Type(dialog, stem + ".bmp");
        static_cast<QDialog*>(dialog)->accept();
        // After a refusal the dialog stays open for another name. Without this the click below
        // would not return.
        dialog->reject();
    });
    QTest::mouseClick(save, Qt::LeftButton);
    // Asked exactly once, and the file is still the empty one.
    QCOMPARE(questions.size(), 1);
    QCOMPARE(QFileInfo(stem + ".bmp").size(), 0);

    // Confirmed, the file is replaced by the picture.
    AnswerNextModal([stem](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        AnswerNextModal(
            [](QWidget* box) {
                auto* question = qobject_cast<QMessageBox*>(box);
                QVERIFY(question);
                question->button(QMessageBox::Yes)->click();
            },
            dialog);
        Type(dialog, stem + ".bmp");
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(save, Qt::LeftButton);
    // The empty file could not be loaded as an image, so a picture that loads shows that the file
    // was replaced.
    QVERIFY(!QImage(stem + ".bmp").isNull());
    QVERIFY(f.ui.errors.isEmpty());
}

void ResultChartTest::choicesKeptAcrossARestart() {
    ResultsFixture f;
    // Stored before Start(), so the first run already finds choices: channel 2, the mean and the
    // tolerance lines.
    f.Store(QStringLiteral("confGraf/ch2"), QStringLiteral("1"));
    f.Store(QStringLiteral("confGraf/Data"), QStringLiteral("1"));
    f.Store(QStringLiteral("confGraf/Dopusk"), QStringLiteral("1"));
    f.Start();
    {
        ChartPage page(f);
        QVERIFY(QTest::qWaitForWindowExposed(&page.chart));
        QVERIFY(!page.Find<QCheckBox>("CBChan1")->isChecked());
        QVERIFY(page.Find<QCheckBox>("CBChan2")->isChecked());
        QVERIFY(page.Find<QRadioButton>("RGChartMode1")->isChecked());
        QVERIFY(page.Find<QCheckBox>("CBDopusk")->isChecked());
        QCOMPARE(Visible(page.chart), (QList<int>{5, 10, 11}));

        // Changes one choice of each kind: a further channel, the tolerance box and the mode.
        ClickBox(page.Find<QCheckBox>("CBChan3"));
        ClickBox(page.Find<QCheckBox>("CBDopusk"));
        ClickBox(page.Find<QRadioButton>("RGChartMode2"));
        // The window's close sequence writes the choices.
        f.controller->TestWindow().FormClose();
    }
    // Ticks are stored as 1 and 0, and the mode as the number of its radio button. The unticked
    // tolerance box has to overwrite the old 1 and not merely be left out.
    QCOMPARE(f.Raw(QStringLiteral("confGraf/ch3")), QStringLiteral("1"));
    QCOMPARE(f.Raw(QStringLiteral("confGraf/Data")), QStringLiteral("2"));
    QCOMPARE(f.Raw(QStringLiteral("confGraf/Dopusk")), QStringLiteral("0"));

    // The second Start() stands for the restart. The first page is gone by then, since its block
    // has ended, so nothing is left that refers to the earlier run.
    f.Start();
    ChartPage again(f);
    QVERIFY(again.Find<QCheckBox>("CBChan2")->isChecked());
    QVERIFY(again.Find<QCheckBox>("CBChan3")->isChecked());
    QVERIFY(again.Find<QRadioButton>("RGChartMode2")->isChecked());
    QVERIFY(!again.Find<QCheckBox>("CBDopusk")->isChecked());
    // Channels 2 and 3 in mode 2: 3 + 2 + 1 = 6 and 6 + 2 + 1 = 9.
    QCOMPARE(Visible(again.chart), (QList<int>{6, 9}));
}

// Never used before (no choices stored): the chart is not empty at the first manual start, and a
// long run still draws its first value at the left edge.
void ResultChartTest::manualStartTicksThePlacesInUseAndTheAxisStartsAtZero() {
    ResultsFixture f;
    f.Start();
    ChartPage page(f);
    QVERIFY(QTest::qWaitForWindowExposed(&page.chart));
    for (const char* name : {"CBChan1", "CBChan2", "CBChan3"})
        QVERIFY2(!page.Find<QCheckBox>(name)->isChecked(), name);
    f.SetUpManual();
    // Places 1 and 3 are in use. FormShow() must tick these two boxes and leave the middle one
    // alone.
    f.S().Stend.ChannelInUse = {true, false, true};
    f.controller->TestWindow().FormShow();
    QVERIFY(page.Find<QCheckBox>("CBChan1")->isChecked());
    QVERIFY(!page.Find<QCheckBox>("CBChan2")->isChecked());
    QVERIFY(page.Find<QCheckBox>("CBChan3")->isChecked());
    // The mode is still 0, the values, which gives the first line of channels 1 and 3.
    QCOMPARE(Visible(page.chart), (QList<int>{1, 7}));

    // Even turns go to channel 3 and odd ones to channel 1, 200 results each, so the axis has to
    // run from 0 to at least 200.
    for (int i = 0; i < 400; ++i)
        f.Result(i % 2 ? "C1 0.25" : "C3 -0.5");
    auto* x = qobject_cast<QValueAxis*>(page.chart.Chart()->axes(Qt::Horizontal).first());
    QCOMPARE(x->min(), 0.0);
    QVERIFY(x->max() >= 200);
    Screenshot::save(page.chart, QStringLiteral("result_chart_first_use"));

    // A choice of the operator stays at the next start.
    ClickBox(page.Find<QCheckBox>("CBChan3"));
    // The places in use are still 1 and 3, so showing the window again would tick channel 3 once
    // more if the operator's click did not take precedence.
    f.controller->TestWindow().FormShow();
    QVERIFY(page.Find<QCheckBox>("CBChan1")->isChecked());
    QVERIFY(!page.Find<QCheckBox>("CBChan3")->isChecked());
}

namespace {

// An automatic program of error points: currents 5..100 % at power factor 1, 10 and 100 % at
// 0.5 L, limits ±1.5 % at 5 %, ±1 % above.
QVector<data::TestPoint> CurveProgram() {
    // Five points at power factor 1 come first, then two at 0.5, so the curve has two series, of
    // five and two points.
    const struct {
        double current, km;
        int lc;
    } points[] = {{5, 1, 0},   {10, 1, 0},   {20, 1, 0},   {50, 1, 0},
                  {100, 1, 0}, {10, 0.5, 1}, {100, 0.5, 1}};
    QVector<data::TestPoint> rows;
    int n = 0;
    for (const auto& p : points) {
        data::TestPoint t;
        // All three numbers are the same and start at 1: the row at index 0 is point 1. Results
        // are looked up by this number.
        t.PNumPoint1 = t.PNumPoint = t.PIndex = ++n;
        t.PPersentU = 100;
        t.PPhaseUA = t.PPhaseUB = t.PPhaseUC = t.PPhaseIA = t.PPhaseIB = t.PPhaseIC = true;
        t.PPersentI = p.current;
        t.PKM = p.km;
        t.PLC = p.lc;
        // Only the 5 % point is below 10 and gets 1.5; the 10 % points already get 1.0. The lower
        // limit is the same value with its sign changed.
        t.PMeasureMax = p.current < 10 ? 1.5 : 1.0;
        t.PMeasureMin = -t.PMeasureMax;
        t.PMode = data::PointKind::Error;
        rows.append(t);
    }
    return rows;
}

// The stand's mean for place `channel` at `point`, stored as the result handlers store it.
void StoreMean(session::Session& s, int point, int channel, double mean) {
    // Points are indexed by their number from 1, channels from 0, so place 2 is entry 1.
    s.PointResults[point].MeanResult[channel - 1] = mean;
    // Comes after the write, so that whoever is told of the change reads the new mean and not the
    // old one.
    s.PointResults.RecordChanged(point);
}

} // namespace

void ResultChartTest::errorCurveOfTheRunningTestShownByItsBox() {
    ResultsFixture f;
    f.Start();
    session::Session& s = f.S();
    s.setWorkingMode(session::WorkingMode::AutoVerification);
    // Two places are in use, which lets the test switch from the first meter to the second.
    s.Stend.ChannelInUse = {true, true, false};
    s.Stend.Inom = 5;
    s.Stend.Imax = 60;
    const QVector<data::TestPoint> program = CurveProgram();
    s.Points.SetRows(program);
    // One more than the seven points, because they are numbered 1 to 7 and entry 0 is not used for
    // a point here.
    s.resizeResults(program.size() + 1);
    ChartPage page(f);
    QVERIFY(QTest::qWaitForWindowExposed(&page.chart));
    // Results of the first four points arrive while the chart is in sight.
    for (int p = 1; p <= 4; ++p) {
        // Place 1 gets 0.3, 0.2, 0.1 and 0, place 2 gets -0.1 to -0.4. The two curves differ at
        // every point, so one shown for the wrong place is noticed.
        StoreMean(s, p, 1, 0.4 - 0.1 * p);
        StoreMean(s, p, 2, -0.1 * p);
    }
    QVERIFY(!page.chart.CurveShown());
    QVERIFY(page.chart.View()->isVisible());

    auto* box = page.Find<QCheckBox>("CBErrorCurve");
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Кривая погрешности"));
    ClickBox(box);
    QVERIFY(page.chart.CurveShown());
    ErrorCurveView* view = page.chart.CurveView();
    QVERIFY(view->isVisible());
    QVERIFY(!page.chart.View()->isVisible());
    // Builds the curve afresh from the session at each call, so a later call takes in the results
    // stored in between.
    const auto expected = [&](int place) {
        return reports::ErrorCurveBuilder::FromTest(s.Points.Rows(), s.PointResults, place,
                                                    reports::ErrorCurve::CurrentBase::Ib);
    };
    QCOMPARE(view->Place(), 1);
    QVERIFY(view->Curve() == expected(1));
    // One series for each power factor. The first holds the four results so far, at 5, 10, 20 and
    // 50 % current.
    QCOMPARE(view->Curve().series.size(), 2);
    QCOMPARE(view->Curve().series[0].values.size(), 4);
    // The limits of the points still to come are drawn already.
    QCOMPARE(view->Curve().series[1].limits.size(), 2);

    // The operator picks the second meter with the keyboard.
    auto* place = view->findChild<QComboBox*>("CBCurvePlace");
    QVERIFY(place);
    place->setFocus();
    QTest::keyClick(place, Qt::Key_Down);
    QCOMPARE(view->Place(), 2);
    QVERIFY(view->Curve() == expected(2));

    // The next results join the curve as they arrive.
    StoreMean(s, 5, 2, 0.05);
    StoreMean(s, 6, 2, -0.3);
    StoreMean(s, 7, 2, -0.2);
    // Compared without waiting for events: the curve must be up to date as soon as the change is
    // recorded.
    QVERIFY(view->Curve() == expected(2));
    QCOMPARE(view->Curve().series[0].values.size(), 5);
    QCOMPARE(view->Curve().series[1].values.size(), 2);
    QCOMPARE(view->Curve().currentCaption(), QStringLiteral("I, % Ib"));

    // Drawn on the page and saved as such: the first line's blue is there.
    const QImage shot = page.chart.grab().toImage();
    QVERIFY(CountColour(shot, QColor(0x1F, 0x4E, 0xBF)) > 50);
    // Picture() has to follow what the page shows: with the box ticked it gives the error curve
    // and not the chart behind it.
    QVERIFY(CountColour(page.chart.Picture(), QColor(0x1F, 0x4E, 0xBF)) > 50);
    Screenshot::save(page.chart, QStringLiteral("result_chart_error_curve"));

    // Unticked, the chart is back as it was.
    ClickBox(box);
    QVERIFY(!page.chart.CurveShown());
    QVERIFY(page.chart.View()->isVisible());
}

// Supplies main(). The .moc file is needed here because the test class with Q_OBJECT is declared
// in this .cpp.
QTEST_MAIN(ResultChartTest)
#include "resultchart_test.moc"
