// The windows on a 1280 x 1024 screen at the scale the test is run with (QT_SCALE_FACTOR 1, 1.5
// or 2): each fits the screen, the test window shows the whole program, and no title, label or
// column header of the main, test and report windows is cut.
#include "gui/app/provixmapp.h"
#include "gui/execution/programgridview.h"
#include "gui/reports/tfinitreport.h"
#include "screenshot.h"
#include "testwindowfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;
using session::WorkingMode;

namespace {

// An unset variable counts as scale 1. Text that is not a number becomes 0, which skips the check
// made at scale 1 only. The value also ends the screenshot names, so runs at 1 and 1.5 do not
// overwrite each other's pictures.
double scale() {
    return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
}

// The texts of the shown labels and column headers of a window that do not fit where they are
// drawn, each with its widget's name and the widths needed and given.
QStringList cutTexts(QWidget* window) {
    // Works on what is visible at the moment of the call: labels and headers on a hidden tab page
    // or in a window not yet shown are passed over, so a caller must bring them up first or the
    // empty result proves nothing about them.
    QStringList cut;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // A wrapped label breaks its lines to suit the width and rich text is drawn without its
        // tags, so the advance of the raw text would say nothing about whether either fits.
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty() ||
            Qt::mightBeRichText(label->text()))
            continue;
        // The margin lies on both sides, the indent on one. A negative indent, which is the
        // default, is counted as none: contents 120 wide with margin 2 and indent -1 leave 120 - 4
        // - 0 = 116.
        const int room =
            label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        for (const QString& line : label->text().split(QLatin1Char('\n'))) {
            // Each line of the label is measured by itself, so one long line is reported without
            // its neighbours. A line exactly as wide as the room still fits.
            const int needed = label->fontMetrics().horizontalAdvance(line);
            if (needed > room)
                cut << QStringLiteral("%1 \"%2\" %3 > %4")
                           .arg(label->objectName(), line)
                           .arg(needed)
                           .arg(room);
        }
    }
    // Table headers get the same test, using the style's margin in place of the label's. The
    // model, the hidden flag and the size are all asked by logical index, so moved columns still
    // match their titles.
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (!header->isVisible() || header->orientation() != Qt::Horizontal || !header->model())
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = header->model()->headerData(section, Qt::Horizontal).toString();
            const int needed = header->fontMetrics().horizontalAdvance(text);
            // The margin is taken off both sides: a section 80 wide with a margin of 4 has room
            // for 72.
            const int room = header->sectionSize(section) - 2 * margin;
            if (needed > room)
                cut << QStringLiteral("%1 \"%2\" %3 > %4")
                           .arg(header->parentWidget()->objectName(), text)
                           .arg(needed)
                           .arg(room);
        }
    }
    return cut;
}

// The window's frame within the screen's available area.
bool fitsTheScreen(QWidget* window) {
    // The whole frame, title bar included, must lie inside, so a small window placed partly off
    // the screen fails as well as one that is too large.
    const QRect available = window->screen()->availableGeometry();
    return available.contains(window->frameGeometry());
}

// The failure text for fitsTheScreen, as size and position on the available size, for example
// "1300x900+0+0 on 1280x1024".
QString describe(QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect available = window->screen()->availableGeometry();
    return QStringLiteral("%1x%2+%3+%4 on %5x%6")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y())
        .arg(available.width())
        .arg(available.height());
}

} // namespace

// Each slot builds its own fixture, so no window or choice carries over from one test to the next.
// The shared pattern is to show a window, let its layout settle, then check its frame and its
// texts.
class WindowFitTest : public QObject {
    Q_OBJECT
private slots:
    void mainWindowFitsAndShowsItsTextsWhole();
    void adjustmentShowsTheWholeProgram();
    void manualResultTablesShowTheirTitles();
    void programListShowsWholeDescriptions();
    void reportWindowShowsItsTextsWhole();
};

void WindowFitTest::mainWindowFitsAndShowsItsTextsWhole() {
    TestWindowFixture t(TestWindowFixture::InProcess({0, 0, 0}));
    QVERIFY(t.Ready());
    TFMain* main = t.f.Main();
    // The frame's size and place are reliable only once the window is really on the screen, so the
    // wait comes before the fit check.
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QVERIFY2(fitsTheScreen(main), qPrintable(describe(main)));
    // Resizable: the operator can move and size it into view.
    QVERIFY(main->minimumSize() != main->maximumSize());
    // Both choices are made before measuring, so texts that depend on them are measured too.
    QVERIFY(t.f.Pick("DBTipF", QStringLiteral("Бета-3")));
    QVERIFY(t.f.Pick("DBLTest", QStringLiteral("Поверка")));
    const QStringList cut = cutTexts(main);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // Where the screen is smaller than the panel, the panel scrolls; where it has room, the
    // whole panel is in sight.
    auto* panel = t.f.Find<QWidget>("PTest");
    const QSize shown = t.f.Find<QWidget>("PTestScroll")->size();
    if (scale() == 1)
        QVERIFY(shown.width() >= panel->minimumSizeHint().width() &&
                shown.height() >= panel->minimumSizeHint().height());
    t.Shot(QStringLiteral("windowfit-main-%1").arg(scale()));
    Screenshot::save(*main, QStringLiteral("windowfit-main-%1").arg(scale()));
}

void WindowFitTest::adjustmentShowsTheWholeProgram() {
    TestWindowFixture t(TestWindowFixture::InProcess({0, 0, 0}));
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::Adjustment, QStringLiteral("Бета-3"),
                        QStringLiteral("Поверка"), {true, true, true}));
    TFTest* w = t.window;
    // Delivers the pending show and layout events, so that the sizes read below are the final
    // ones.
    QCoreApplication::processEvents();
    auto* grid = t.Find<ProgramGridView>("DBGrid");
    // A maximized window is accepted only when the grid plus 200 for the rest is wider than the
    // screen. Sizes are in scaled units: 1280 pixels at scale 2 are 640, so the grid must ask for
    // more than 440; at scale 1, for more than 1080.
    if (w->isMaximized()) {
        // No room for the whole grid at this scale: the window takes the screen.
        QVERIFY(grid->sizeHint().width() + 200 > w->screen()->availableGeometry().width());
    } else {
        QVERIFY2(fitsTheScreen(w), qPrintable(describe(w)));
        QVERIFY(w->width() >= TFTest::DesignWidth);
        QVERIFY2(
            !grid->horizontalScrollBar()->isVisible(),
            qPrintable(
                QStringLiteral("grid %1 of %2").arg(grid->width()).arg(grid->sizeHint().width())));
    }
    const QStringList cut = cutTexts(w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    Screenshot::save(*w, QStringLiteral("windowfit-adjustment-%1").arg(scale()));
    // Replaced by an empty function before closing, so that a call to it during the close opens no
    // further window.
    t.C().TestWindow().OpenReportWindow = [] {};
    w->close();
}

void WindowFitTest::manualResultTablesShowTheirTitles() {
    TestWindowFixture t(TestWindowFixture::InProcess({0, 0, 0}));
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::Manual, QStringLiteral("Бета-3"), QStringLiteral("Короткая"),
                        {true, true, true}));
    TFTest* w = t.window;
    // The window is measured twice, here and again once the result tables are up, since cutTexts
    // skips what is not visible yet.
    QStringList cut = cutTexts(w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // The result tables of the three places.
    t.Click("BView");
    t.Find<QTabWidget>("PCResult")->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // Without this check a hidden table would pass the text test below simply by being skipped.
    QVERIFY(t.Find<QTableView>("DBGridEh3")->isVisible());
    QVERIFY2(fitsTheScreen(w), qPrintable(describe(w)));
    cut = cutTexts(w);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    Screenshot::save(*w, QStringLiteral("windowfit-manual-%1").arg(scale()));
    w->close();
}

void WindowFitTest::programListShowsWholeDescriptions() {
    TestWindowFixture t(TestWindowFixture::InProcess({0, 0, 0}));
    QVERIFY(t.Ready());
    auto* programs = t.f.Find<QComboBox>("DBLTest");
    programs->showPopup();
    auto* list = qobject_cast<QTableView*>(programs->view());
    // The list lives in a popup window of its own, so the wait, the fit check and the picture use
    // list->window() and not the main window.
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    // An empty list would leave the loops with nothing to measure and the test would pass for no
    // reason.
    QVERIFY(list->model()->rowCount() > 0);
    QStringList cut;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            if (list->isColumnHidden(column))
                continue;
            const QModelIndex index = list->model()->index(row, column);
            // The size hint comes from the item's delegate and already includes its padding, so it
            // is compared with the full column width, with no margin taken off as in cutTexts.
            const int needed = list->sizeHintForIndex(index).width();
            if (needed > list->columnWidth(column))
                cut << index.data().toString();
        }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    // The popup still fits the screen.
    QVERIFY(list->window()->screen()->availableGeometry().contains(list->window()->geometry()));
    Screenshot::save(*list->window(), QStringLiteral("windowfit-programs-%1").arg(scale()));
    programs->hidePopup();
}

void WindowFitTest::reportWindowShowsItsTextsWhole() {
    TestWindowFixture t(TestWindowFixture::InProcess({0, 0, 0}));
    QVERIFY(t.Ready());
    TFInitReport* report = t.f.app->ReportWindow();
    // Shown with show(), which returns at once, so the checks can run while the window is up;
    // reject() ends it afterwards.
    report->show();
    QVERIFY(QTest::qWaitForWindowExposed(report));
    QVERIFY2(fitsTheScreen(report), qPrintable(describe(report)));
    const QStringList cut = cutTexts(report);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    Screenshot::save(*report, QStringLiteral("windowfit-report-%1").arg(scale()));
    report->reject();
}

// The scale factor is read when the application object is created, so one process tests one scale
// and each further scale needs its own run.
QTEST_MAIN(WindowFitTest)
#include "windowfit_test.moc"
