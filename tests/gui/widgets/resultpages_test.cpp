// The page "Результат": the three channel tables fill row by row as the stand's results arrive,
// with the out-of-limits value marked unless the regime is never judged, and empty on a clear.
#include "gui/models/resulttablemodel.h"
#include "gui/widgets/resultpages.h"
#include "resultsfixture.h"
#include "screenshot.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;

namespace {

const QColor kWhite(255, 255, 255);
const QColor kLightRed(0xFF, 0x7C, 0x7C);

// Reads the display text of all columns from left to right, so a whole row can be compared with
// one string list.
QStringList RowTexts(const QAbstractItemModel& model, int row) {
    QStringList texts;
    for (int col = 0; col < model.columnCount(); ++col)
        texts << model.index(row, col).data().toString();
    return texts;
}

// Asks the model without painting anything. A cell without a background gives an invalid colour,
// which equals neither constant above, so an in-limits result has to return white explicitly.
QColor Background(const QAbstractItemModel& model, int row) {
    return model.index(row, ResultTableModel::Result).data(Qt::BackgroundRole).value<QColor>();
}

// The colour drawn at the left edge of a "Результат" cell, clear of its centred text.
QColor PaintedBackground(QTableView* view, int row) {
    // visualRect answers in viewport coordinates, so the picture has to be taken of the viewport
    // and not of the whole view, whose headers would shift it. The row must be in sight, or the
    // pixel lies outside the image.
    const QRect cell = view->visualRect(view->model()->index(row, ResultTableModel::Result));
    const QImage shot = view->viewport()->grab().toImage();
    return shot.pixelColor(cell.left() + 3, cell.center().y());
}

} // namespace

// Qt Test runs each private slot as a test of its own. Each one builds its own fixture and pages,
// so no rows or regime carry over from one test to the next.
class ResultPagesTest : public QObject {
    Q_OBJECT
private slots:
    void threeChannelTablesSideBySide();
    void rowsArriveOneByOneWithTheirColouring();
    void regimeDecidesWhetherOutOfLimitsIsMarked();
    void clearingEmptiesTheTablesAndTheyFillAgain();
};

void ResultPagesTest::threeChannelTablesSideBySide() {
    ResultsFixture f;
    f.Start();
    ResultPages pages(f.S());
    pages.resize(900, 300);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    auto* splitter = pages.findChild<QSplitter*>();
    QVERIFY(splitter);
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(splitter->count(), 3);
    // Starting at -1 lets the first box sit at x = 0. Each later box must then lie further right
    // than the one before, which checks the order on the screen and not just the splitter's index.
    int left = -1;
    for (int c = 1; c <= 3; ++c) {
        auto* box = qobject_cast<QGroupBox*>(splitter->widget(c - 1));
        QVERIFY(box);
        QCOMPARE(box->title(), QStringLiteral("Канал %1").arg(c));
        QVERIFY(box->x() > left);
        left = box->x();
        auto* view = pages.findChild<QTableView*>(QStringLiteral("DBGridEh%1").arg(c));
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), box);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        const QStringList headers{QStringLiteral("№ Точки"), QStringLiteral("Результат"),
                                  QStringLiteral("Среднее"), QStringLiteral("СКО")};
        for (int col = 0; col < 4; ++col)
            QCOMPARE(view->model()->headerData(col, Qt::Horizontal).toString(), headers[col]);
    }
}

void ResultPagesTest::rowsArriveOneByOneWithTheirColouring() {
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    ResultPages pages(f.S());
    pages.resize(900, 300);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    ResultTableModel* model = pages.Model(2);
    // Both spies are attached before the first result, so they see every insertion from row 0 on.
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);

    // One C1 message among three for C2 shows that results are sorted by channel: the tables must
    // end with 1, 3 and 0 rows.
    f.Result("C1 0.1");
    f.Result("C2 1.5");
    f.Result("C2 0.5");
    f.Result("C2 -1");

    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(inserted.count(), 3);
    // The signal carries the parent, the first row and the last row. First and last both equal to
    // i mean that exactly one row was appended per result.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(inserted[i][1].toInt(), i);
        QCOMPARE(inserted[i][2].toInt(), i);
    }
    // A reset would mean that the table was rebuilt instead of extended.
    QCOMPARE(reset.count(), 0);
    QCOMPARE(pages.Model(1)->rowCount(), 1);
    QCOMPARE(pages.Model(3)->rowCount(), 0);

    // The texts are the core's rows with three decimals, as the point table shows errors;
    // every column centred.
    const QVector<session::ResultRow>& rows = f.S().RXchan2.Rows();
    // With a single value the mean is that value, 1.500, and the deviation is 0.000.
    QCOMPARE(RowTexts(*model, 0), (QStringList{"1", "1.500", "1.500", "0.000"}));
    QCOMPARE(RowTexts(*model, 1).at(0), QString::number(rows[1].ID));
    QCOMPARE(RowTexts(*model, 1).at(1), QStringLiteral("0.500"));
    for (int col = 0; col < 4; ++col)
        QCOMPARE(model->index(1, col).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    // Outside [-1, 1] light red, inside and on a limit white, on the screen too.
    QTableView* view = pages.Table(2);
    // The colours follow the order of the C2 messages: 1.5, 0.5, -1.
    const QColor expected[] = {kLightRed, kWhite, kWhite};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(Background(*model, row), expected[row]);
        QCOMPARE(PaintedBackground(view, row), expected[row]);
    }
    // Only the result column is coloured; the mean gives no background even in the row whose
    // result is marked.
    QCOMPARE(model->index(0, ResultTableModel::Middle).data(Qt::BackgroundRole), QVariant());

    // A longer run of all three channels, to be looked at; the newest row stays in sight.
    for (int i = 0; i < 12; ++i)
        for (const char* message : {"C1 0.35", "C2 -0.8", "C3 1.25", "C1 -0.05", "C3 0.4"})
            f.Result(message);
    pages.resize(1000, 480);
    // Each round brings two C1 results, so channel 1 ends with 1 + 12 * 2 = 25 rows. The check is
    // retried with events running, as the view may scroll only after the resize is processed; a
    // partly visible last row is enough.
    QTRY_VERIFY(pages.Table(1)
                    ->visualRect(pages.Model(1)->index(pages.Model(1)->rowCount() - 1, 0))
                    .intersects(pages.Table(1)->viewport()->rect()));
    Screenshot::save(pages, QStringLiteral("result_tables"));
}

void ResultPagesTest::regimeDecidesWhetherOutOfLimitsIsMarked() {
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    ResultPages pages(f.S());
    pages.resize(900, 300);
    pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    // 2.5 lies outside [-1, 1], so this one row turns red or white by the regime alone.
    f.Result("C3 2.5");
    ResultTableModel* model = pages.Model(3);
    QTableView* view = pages.Table(3);
    QCOMPARE(PaintedBackground(view, 0), kLightRed);

    // The power and calibrator regimes are never judged; the others are.
    const struct {
        session::ControlState* button;
        QColor colour;
    } cases[] = {
        {&f.S().RBPower, kWhite},     {&f.S().RBMeasureP, kLightRed},  {&f.S().RBKalib, kWhite},
        {&f.S().RBEnergy, kLightRed}, {&f.S().RBMeasureCH, kLightRed},
    };
    session::ControlState* checked = &f.S().RBMeasureCH;
    for (const auto& c : cases) {
        // A new spy for each case counts only the signals of this change of regime.
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        // The previous button is released by hand, so that one regime at a time is checked.
        checked->SetChecked(false);
        c.button->SetChecked(true);
        checked = c.button;
        // Releasing one button and pressing the other may each announce a change, hence a lower
        // bound and a look at the last signal.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(changed.last()[0].toModelIndex().column(), int(ResultTableModel::Result));
        QCOMPARE(Background(*model, 0), c.colour);
        // The model answers at once, but the repaint needs the event loop, so the pixel is polled.
        QTRY_COMPARE(PaintedBackground(view, 0), c.colour);
    }
}

// Works on the models alone; the pages are never shown.
void ResultPagesTest::clearingEmptiesTheTablesAndTheyFillAgain() {
    ResultsFixture f;
    f.Start();
    f.SetUpManual();
    ResultPages pages(f.S());
    for (const char* message : {"C1 0.1", "C2 0.2", "C3 0.3", "C1 0.4"})
        f.Result(message);
    QCOMPARE(pages.Model(1)->rowCount(), 2);

    // The clear goes to the session, not to the pages, so the models have to follow it by
    // themselves.
    f.S().ClearChart();
    for (int c = 1; c <= 3; ++c)
        QCOMPARE(pages.Model(c)->rowCount(), 0);

    // A new manual start counts its values from one again.
    f.SetUpManual();
    f.Result("C1 -0.2");
    QCOMPARE(pages.Model(1)->rowCount(), 1);
    // The mean of -0.200 shows that the old values are gone: with 0.1 and 0.4 still counted it
    // would be (0.1 + 0.4 - 0.2) / 3 = 0.1.
    QCOMPARE(RowTexts(*pages.Model(1), 0),
             (QStringList{QString::number(f.S().RXchan1.Rows()[0].ID), "-0.200", "-0.200", "0.000"}));
}

QTEST_MAIN(ResultPagesTest)
#include "resultpages_test.moc"
