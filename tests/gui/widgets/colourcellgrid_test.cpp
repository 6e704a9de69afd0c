// The colour cell grid as it is drawn: the looks of the fixed cells, a cell's colour, centred
// text, equal columns and font sizes of the live grid, the right button, and what a change
// repaints.
#include "gui/models/cellgridmodel.h"
#include "gui/widgets/colourcellgrid.h"
#include "screenshot.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

using namespace provixm;
using namespace provixm::gui;
using session::CellGrid;
using session::CellLook;

namespace {

// The three looks differ from each other and from white and light red, so a look applied to the
// wrong kind of cell gives a wrong pixel.
const QColor kCorner(0, 0, 200);
const QColor kFixedRow(0, 160, 0);
const QColor kFixedCol(200, 200, 0);
// Written out as numbers rather than taken from session::kLightRed: the tests set the session
// colour and compare the drawn pixel with this one, which also checks the conversion between them.
const QColor kLightRed(255, 124, 124);

// Fixed looks in colours that cannot be mistaken for each other.
void colourLooks(ColourCellGrid& grid) {
    for (auto [look, colour] : {std::pair{CellLook::TopLeftCorner, kCorner},
                                std::pair{CellLook::FixedRowParam, kFixedRow},
                                std::pair{CellLook::FixedColParam, kFixedCol}}) {
        // Reads the present look and changes its colour alone, so the font and whatever else the
        // look holds stay as they were.
        ColourCellGrid::Look l = grid.LookFor(look);
        l.colour = colour;
        grid.SetLook(look, l);
    }
}

// The colour drawn just inside a cell's top left corner, away from its text and lines.
QColor drawn(const QImage& image, const QRect& cell) {
    // The cell is given in the grid's coordinates, so the image has to be a grab of the whole grid
    // and not of its viewport.
    return image.pixelColor(cell.topLeft() + QPoint(3, 3));
}

// Records the regions the viewport paints.
class PaintRecorder : public QObject {
public:
    // In the viewport's coordinates, one rectangle for each paint event. An event with several
    // separate regions gives one rectangle around them all.
    QList<QRect> painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted << static_cast<QPaintEvent*>(event)->region().boundingRect();
        // False passes the event on, so the viewport still paints itself while it is watched.
        return false;
    }
};

void settle(QWidget& w) {
    // A failing QVERIFY leaves only this helper. The test is marked as failed, but its next lines
    // still run.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Handles the events that follow the first exposure, so that late layout and painting are done
    // before a test grabs an image or starts to count repaints.
    QTest::qWait(30);
}

} // namespace

// Qt Test runs each private slot as a test of its own. In each the CellGrid is declared before the
// ColourCellGrid built on it, so the cells outlive the widget that shows them.
class ColourCellGridTest : public QObject {
    Q_OBJECT
private slots:
    void pointTableFixedLooksAndCellColour();
    void liveGridHeaderLooks();
    void textIsCentredInItsCell();
    void liveGridColumnsAndFontSizes();
    void rightButtonSelectsAsLeftButton();
    void aChangeRepaintsOnlyItsCell();
};

void ColourCellGridTest::pointTableFixedLooksAndCellColour() {
    CellGrid cells(QStringLiteral("GridView"));
    // The arguments are columns, rows, fixed columns and fixed rows. Cells are addressed column
    // first, so (1, 0) is the header cell of column 1 and (0, 1) the first cell of row 1.
    cells.SetLayout(4, 4, 1, 1);
    cells.SetColWidth(0, 140);
    for (int c = 1; c < 4; ++c)
        cells.SetColWidth(c, 75);
    for (int r = 1; r < 4; ++r)
        cells.SetRowHeight(r, 30);
    cells.SetText(1, 0, QStringLiteral("Max 1"));
    cells.SetText(0, 1, QStringLiteral("1п 100/100/1/111"));
    cells.SetCell(2, 2, QStringLiteral("1.300"), session::kLightRed);
    ColourCellGrid grid(cells);
    colourLooks(grid);
    grid.resize(480, 200);
    grid.show();
    settle(grid);
    QCOMPARE(grid.objectName(), QStringLiteral("GridView"));
    const QImage image = grid.grab().toImage();

    QCOMPARE(drawn(image, grid.CellRect(0, 0)), kCorner);
    // The crossed counts: the header row after the corner takes FixedColParam, the first column
    // FixedRowParam.
    QCOMPARE(drawn(image, grid.CellRect(1, 0)), kFixedCol);
    QCOMPARE(drawn(image, grid.CellRect(3, 0)), kFixedCol);
    QCOMPARE(drawn(image, grid.CellRect(0, 1)), kFixedRow);
    QCOMPARE(drawn(image, grid.CellRect(0, 3)), kFixedRow);
    QCOMPARE(drawn(image, grid.CellRect(2, 2)), kLightRed);
    // The background the grid reports and the pixel it draws are checked separately, as one could
    // be right without the other.
    QCOMPARE(grid.CellBackground(2, 2), kLightRed);
    // A cell never touched is white.
    QCOMPARE(drawn(image, grid.CellRect(3, 3)), QColor(Qt::white));
    // Width and height come back exactly as set on the model, without the line between cells being
    // added or taken off.
    QCOMPARE(grid.CellRect(0, 1).width(), 140);
    QCOMPARE(grid.CellRect(1, 1).width(), 75);
    QCOMPARE(grid.CellRect(1, 1).height(), 30);
}

void ColourCellGridTest::liveGridHeaderLooks() {
    CellGrid cells(QStringLiteral("GridTest"));
    cells.SetLayout(3, 2, 0, 1);
    // No column widths are set here: the grid shares its own width out between the three columns.
    cells.SetEqualColumns(true);
    cells.SetRowHeight(0, 46);
    cells.SetRowHeight(1, 46);
    cells.SetCell(1, 1, QStringLiteral("0.200"), session::kLightRed);
    ColourCellGrid grid(cells);
    colourLooks(grid);
    grid.resize(305, 100);
    grid.show();
    settle(grid);
    const QImage image = grid.grab().toImage();
    // One fixed row and no fixed column: column 0 of the header row takes FixedRowParam.
    QCOMPARE(drawn(image, grid.CellRect(0, 0)), kFixedRow);
    QCOMPARE(drawn(image, grid.CellRect(1, 0)), kFixedCol);
    QCOMPARE(drawn(image, grid.CellRect(2, 0)), kFixedCol);
    QCOMPARE(drawn(image, grid.CellRect(1, 1)), kLightRed);
    QCOMPARE(drawn(image, grid.CellRect(0, 1)), QColor(Qt::white));
    QCOMPARE(grid.CellRect(0, 0).height(), 46);
}

void ColourCellGridTest::textIsCentredInItsCell() {
    CellGrid cells(QStringLiteral("G"));
    cells.SetLayout(3, 2, 0, 1);
    cells.SetRowHeight(0, 46);
    cells.SetRowHeight(1, 60);
    cells.SetFontSize(24);
    for (int c = 0; c < 3; ++c)
        cells.SetColWidth(c, 160);
    // A signed number, a single character, a longer number and a header text that is not Latin:
    // widths differ widely, so text that is merely left aligned with a margin cannot pass them
    // all.
    const struct {
        int col;
        int row;
        const char* text;
    } cases[] = {{0, 1, "-0.413"}, {1, 1, "8"}, {2, 1, "12.000"}, {1, 0, "Сч №2"}};
    for (const auto& k : cases)
        cells.SetText(k.col, k.row, QString::fromUtf8(k.text));
    ColourCellGrid grid(cells);
    grid.resize(500, 120);
    grid.show();
    settle(grid);
    QCOMPARE(grid.font().pointSize(), 24);
    const QImage image = grid.grab().toImage();
    gui::test::Screenshot::save(image, QStringLiteral("centred"));
    for (const auto& k : cases) {
        // Leaves off the last pixel column and row, and the loops below stop one short of right()
        // and bottom(). A dark grid line at the edge would otherwise count as ink and spoil the
        // centre.
        const QRect cell = grid.CellRect(k.col, k.row).adjusted(0, 0, -1, -1);
        const QColor background = drawn(image, cell);
        // The ink of the text: every pixel clearly darker than the cell's background.
        QRect ink;
        for (int y = cell.top(); y < cell.bottom(); ++y)
            for (int x = cell.left(); x < cell.right(); ++x)
                if (image.pixelColor(x, y).lightness() < background.lightness() - 80)
                    ink |= QRect(x, y, 1, 1);
        QVERIFY2(!ink.isEmpty(), k.text);
        // The middle of the ink against the middle of the cell. Two pixels are allowed, since the
        // blank margins on the two sides of a glyph need not be equal.
        const double dx = (ink.left() + ink.right()) / 2.0 - (cell.left() + cell.right()) / 2.0;
        QVERIFY2(std::abs(dx) <= 2, qPrintable(QStringLiteral("%1: %2").arg(k.text).arg(dx)));
        // The line box (ascent and descent) is centred: the ink lies inside it.
        const QFont font = k.row == 0 ? grid.LookFor(CellLook::FixedRowParam).font : grid.font();
        const QFontMetrics metrics(font);
        // The height plus one gives back the row cut off above: a cell 60 high was cut to 59, and
        // centring is worked out on 60.
        const int top =
            CellGrid::CentredStart(cell.top(), cell.top() + cell.height() + 1, metrics.height());
        QVERIFY2(ink.top() >= top && ink.bottom() <= top + metrics.height(), k.text);
        // The tolerance is wider than across, a quarter of the line height, because digits have no
        // descender and so their ink sits above the middle of the line box.
        const double dy = (ink.top() + ink.bottom()) / 2.0 - (cell.top() + cell.bottom()) / 2.0;
        QVERIFY2(std::abs(dy) <= metrics.height() / 4.0, k.text);
    }
}

void ColourCellGridTest::liveGridColumnsAndFontSizes() {
    CellGrid cells(QStringLiteral("GridTest"));
    ColourCellGrid grid(cells);
    grid.resize(815, 100);
    grid.show();
    settle(grid);
    const struct {
        int rows;
        int fixedRows;
        int fontSize;
    } layouts[] = {{2, 1, 24}, {1, 0, 40}};
    // The layout changes while the grid is on screen, from two rows with a header at 24 points to
    // a single row without one at 40.
    for (const auto& k : layouts) {
        cells.SetLayout(3, k.rows, 0, k.fixedRows);
        cells.SetEqualColumns(true);
        cells.SetFontSize(k.fontSize);
        // Waits for the font, because the grid may take over a change of the model only once
        // events are handled.
        QTRY_COMPARE(grid.font().pointSize(), k.fontSize);
        QCOMPARE(grid.font().family(), QStringLiteral("Arial"));
        for (int c = 0; c < 3; ++c)
            QCOMPARE(grid.CellRect(c, k.rows - 1).width(), 270); // round((815 - 5) / 3)
    }
    grid.resize(500, 100);
    // The same sum after a resize: (500 - 5) / 3 = 165.
    QTRY_COMPARE(grid.CellRect(2, 0).width(), 165);
}

void ColourCellGridTest::rightButtonSelectsAsLeftButton() {
    CellGrid cells(QStringLiteral("GridView"));
    cells.SetLayout(4, 5, 1, 1);
    ColourCellGrid grid(cells);
    grid.resize(400, 200);
    grid.show();
    settle(grid);
    // Each click goes to another cell than the one before, so a button that does nothing leaves
    // the old current cell and fails the comparison.
    for (const auto& [button, cell] :
         {std::pair{Qt::RightButton, QPoint(2, 3)}, std::pair{Qt::LeftButton, QPoint(1, 1)},
          std::pair{Qt::RightButton, QPoint(3, 2)}}) {
        const QPoint at =
            grid.viewport()->mapFrom(&grid, grid.CellRect(cell.x(), cell.y()).center());
        // Mouse events belong to the viewport, while CellRect answers in the grid's coordinates,
        // hence the mapping above.
        QTest::mouseClick(grid.viewport(), button, {}, at);
        QCOMPARE(grid.CurrentCell(), cell);
    }
}

void ColourCellGridTest::aChangeRepaintsOnlyItsCell() {
    CellGrid cells(QStringLiteral("GridView"));
    cells.SetLayout(10, 8, 1, 1);
    ColourCellGrid grid(cells);
    grid.resize(700, 300);
    grid.show();
    settle(grid);
    PaintRecorder recorder;
    // Installed after settle(), so the paints of the first showing are not recorded.
    grid.viewport()->installEventFilter(&recorder);
    QSignalSpy changed(&grid.Model(), &QAbstractItemModel::dataChanged);

    cells.SetColour(4, 3, session::kLightRed);
    QTRY_VERIFY(!recorder.painted.isEmpty());
    const QRect cell = grid.CellRect(4, 3);
    // The recorded rectangles are in viewport coordinates, so the cell is mapped before they are
    // compared. One pixel of slack on each side leaves room for the grid lines.
    const QRect inViewport(grid.viewport()->mapFrom(&grid, cell.topLeft()), cell.size());
    for (const QRect& r : recorder.painted)
        QVERIFY2(inViewport.adjusted(-1, -1, 1, 1).contains(r),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())));
    QCOMPARE(changed.count(), 1);

    // The same text and colour again: nothing is announced and nothing is painted.
    cells.SetText(4, 3, QString());
    cells.SetColour(4, 3, session::kLightRed);
    // Cleared after the two calls and before the event loop runs again: a repaint they had
    // requested would be delivered during the wait and still be caught.
    recorder.painted.clear();
    QTest::qWait(100);
    QVERIFY(recorder.painted.isEmpty());
    QCOMPARE(changed.count(), 1);

    cells.SetText(5, 6, QStringLiteral("0.1"));
    QTRY_VERIFY(!recorder.painted.isEmpty());
    // One more signal for one more changed cell. The two calls that changed nothing have added
    // none.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(grid.CellText(5, 6), QStringLiteral("0.1"));
}

QTEST_MAIN(ColourCellGridTest)
#include "colourcellgrid_test.moc"
