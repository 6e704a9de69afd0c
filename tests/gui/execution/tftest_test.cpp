// The test window as the operator uses it. Over provixm-standsim on a pty: a whole automatic
// verification started and closed by clicks, and the line read while a modal dialog is open. On
// the simulator's stand in the test's own process: point navigation in adjustment, a manual
// regime typed into the manual panel, values pending until sent, every point kind at two paces
// of the stand and an expired reference meter.
#include "core/data/referencestandards.h"
#include "core/execution/handpending.h"
#include "core/execution/programgrid.h"
#include "core/link/standlink.h"
#include "core/results/resultsteps.h"
#include "gui/execution/programgridview.h"
#include "gui/execution/testtoolbar.h"
#include "gui/models/cellgridmodel.h"
#include "gui/reports/tfinput.h"
#include "gui/widgets/colourcellgrid.h"
#include "testwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <array>
#include <cmath>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;
using session::WorkingMode;

namespace {

// The stand's reference meter "Счетчик образцовый № 0451", in use and past its certificate since
// the given day.
bool useExpiredReference(const QString& db, const QDate& expired) {
    bool ok = false;
    {
        QSqlDatabase side = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "reference");
        side.setDatabaseName(db);
        data::ReferenceStandard r;
        r.Name = QStringLiteral("Счетчик образцовый");
        r.Kind = QStringLiteral("meter");
        r.Type = QStringLiteral("ЦЭ7008");
        r.Serial = QStringLiteral("0451");
        r.AccuracyClass = 0.05;
        r.Certificate = QStringLiteral("С-17");
        r.CalibratedOn = expired.addYears(-1);
        r.ValidUntil = expired;
        QString error;
        ok = side.open() && data::ReferenceStandards::Add(side, r, &error) &&
             data::ReferenceStandards::Use(side, r.Serial, QDateTime::currentDateTimeUtc(), &error);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        side.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
    return ok;
}

const QColor kLightRed(255, 124, 124);

QVariant storedHand(const QString& db, const QString& column) {
    QVariant value;
    {
        QSqlDatabase side = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "side");
        side.setDatabaseName(db);
        if (side.open()) {
            QSqlQuery q(side);
            if (q.exec(QStringLiteral("SELECT %1 FROM THand").arg(column)) && q.next())
                value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
    return value;
}

// The operator types into an editor and leaves it.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// The stand in the test's own process at the program's pace, or answering ten times faster than
// the program's own waits: the column "pace" of a data-driven test.
void standPaces() {
    QTest::addColumn<double>("pace");
    QTest::newRow("stand at the program's pace") << 1.0;
    QTest::newRow("stand ten times faster") << 0.1;
}

} // namespace

class TFTestTest : public QObject {
    Q_OBJECT
private slots:
    void automaticVerificationByClicks();
    void adjustmentNavigation_data();
    void adjustmentNavigation();
    void manualRegimeFromTheManualPanel_data();
    void manualRegimeFromTheManualPanel();
    void modalDialogLeavesTheLinkRunning();
    void manualValueChangedWhileMeasuringIsPendingUntilSent_data();
    void manualValueChangedWhileMeasuringIsPendingUntilSent();
    void wholeVerificationWithEveryPointKind_data();
    void wholeVerificationWithEveryPointKind();
    void expiredReferenceRefusesTheStart();
    void expiredReferenceAsksWhereTheLaboratoryAllows();
};

void TFTestTest::automaticVerificationByClicks() {
    TestWindowFixture t({QStringLiteral("--seed"), QStringLiteral("5"), QStringLiteral("--errors"),
                         QStringLiteral("1:0.2,2:-0.4,3:1.3")});
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::AutoVerification, QStringLiteral("Бета-3"),
                        QStringLiteral("Короткая"), {true, true, true}));
    TFTest* w = t.window;
    QCOMPARE(w->windowTitle(), QStringLiteral("Поверка"));
    QVERIFY(w->windowState().testFlag(Qt::WindowMaximized));
    QVERIFY(t.Find<QWidget>("PMistake")->isVisible());
    QVERIFY(!t.Find<QWidget>("PHand")->isVisible());
    QVERIFY(!t.Find<QWidget>("PNavigator")->isVisible());
    QVERIFY(t.Find<QWidget>("PTime")->isVisible());
    // Power measurement is not offered here: the meter error regime is checked.
    QVERIFY(!t.Find<QRadioButton>("RBPower")->isEnabled());
    QVERIFY(t.Find<QRadioButton>("RBMeasureCH")->isChecked());
    QCOMPARE(t.Find<QStackedWidget>("PRegimPanels")->currentWidget()->objectName(),
             QStringLiteral("PHMistakeCH"));
    auto* grid = t.Find<ProgramGridView>("DBGrid");
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->headerData(15, Qt::Horizontal).toString(), QStringLiteral("Кол. Изм."));
    QVERIFY(!grid->isColumnHidden(15));
    QCOMPARE(t.Find<QLabel>("LTime")->toolTip(), QStringLiteral("Общее время теста"));
    QCOMPARE(t.Find<QLabel>("LTimeDec")->toolTip(),
             QStringLiteral("Время прохождения дополнительного теста"));
    ColourCellGrid* view = w->GridView();
    QCOMPARE(view->CellText(2, 0), QStringLiteral("Среднее 1"));
    QCOMPARE(view->CellText(0, 2), QStringLiteral("2п 100/50/1/111"));
    t.Shot(QStringLiteral("tftest-auto-ready"));

    t.Click("SpeedButton2");
    QVERIFY(!t.Find<QAction>("AGo")->isEnabled());
    QVERIFY(t.Find<QAction>("AStop")->isEnabled());
    QVERIFY(!t.Find<QWidget>("PMistake")->isEnabled());
    // The live grid shows the three meters with their headers.
    QTRY_COMPARE_WITH_TIMEOUT(w->GridTest()->CellText(0, 0), QStringLiteral("Сч №1"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->GridTest()->CellText(2, 1).isEmpty(), 20000);
    QCOMPARE(w->GridTest()->font().pointSize(), 24);
    t.Shot(QStringLiteral("tftest-auto-running"));
    QTRY_VERIFY_WITH_TIMEOUT(t.f.boxes.Texts().contains(QStringLiteral("Тест завершен")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);
    QVERIFY(t.Find<QAction>("AReport")->isEnabled());

    // The point table shows what the core stored, in its colours, as drawn.
    t.Click("BView");
    QCOMPARE(t.Find<QStackedWidget>("PControl")->currentWidget()->objectName(),
             QStringLiteral("TSView"));
    QTest::qWait(50);
    const QImage drawn = view->grab().toImage();
    for (const data::TestPoint& p : t.S().Points.Rows()) {
        const session::PointRecord& r = t.S().PointResults[p.PNumPoint1];
        for (int c = 1; c <= 3; ++c) {
            const int row = p.PNumPoint1;
            const double mean = double(r.MeanResult[c - 1]);
            QCOMPARE(r.CountResult[c - 1], p.PCountMeasure);
            QCOMPARE(view->CellText(3 * c - 1, row), results::ResultFormat(mean));
            QCOMPARE(view->CellText(3 * c - 1, row), t.S().GridView.Text(3 * c - 1, row));
            const bool outside = mean > p.PMeasureMax || mean < p.PMeasureMin;
            const QColor colour = outside ? kLightRed : QColor(Qt::white);
            QCOMPARE(view->CellBackground(3 * c - 1, row), colour);
            QCOMPARE(drawn.pixelColor(view->CellRect(3 * c - 1, row).topLeft() + QPoint(3, 3)),
                     colour);
            // Each place's expanded uncertainty in its "U, %" column.
            const int uColumn = session::Session::uncertaintyColumn(c);
            QVERIFY(r.Uncertainty[c - 1].has_value());
            QCOMPARE(view->CellText(uColumn, row), results::ResultFormat(r.Uncertainty[c - 1]->Expanded));
        }
    }
    QCOMPARE(view->CellText(session::Session::uncertaintyColumn(2), 0), QStringLiteral("U, % 2"));
    // Place 3 at 1.3 % is outside the ±1 % of point 1 and inside the ±1.5 % of point 3.
    QCOMPARE(view->CellBackground(8, 1), kLightRed);
    QCOMPARE(view->CellBackground(8, 3), QColor(Qt::white));
    t.Shot(QStringLiteral("tftest-auto-pointtable"));
    // The operator hides the "U, %" columns; the choice is remembered.
    auto* showU = t.Find<QCheckBox>("CBShowU");
    QVERIFY(showU && showU->isVisible() && showU->isChecked());
    const int fixed = t.S().GridView.FixedCols();
    QTest::mouseClick(showU, Qt::LeftButton, {}, QPoint(8, showU->height() / 2));
    for (int c = 1; c <= 3; ++c)
        QVERIFY(view->isColumnHidden(session::Session::uncertaintyColumn(c) - fixed));
    QVERIFY(!view->isColumnHidden(9 - fixed));
    QCOMPARE(t.f.Raw(QStringLiteral("confMeasure/ShowU")), QStringLiteral("0"));
    t.Shot(QStringLiteral("tftest-auto-pointtable-without-u"));
    QTest::mouseClick(showU, Qt::LeftButton, {}, QPoint(8, showU->height() / 2));
    QVERIFY(!view->isColumnHidden(session::Session::uncertaintyColumn(1) - fixed));
    t.Click("BView");
    QCOMPARE(t.Find<QStackedWidget>("PControl")->currentWidget()->objectName(),
             QStringLiteral("TSControl"));

    // Closing asks whether to archive; the operator answers yes (the report window follows in
    // its own time).
    int reports = 0;
    t.C().TestWindow().OpenReportWindow = [&reports] { ++reports; };
    const size_t before = t.f.boxes.boxes.size();
    t.Click("SpeedButton4");
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(t.f.boxes.Texts().mid(int(before)),
             QStringList{QStringLiteral("Сохранить данные в архив?")});
    QCOMPARE(reports, 1);
    QCOMPARE(t.S().WorkingMode(), WorkingMode::None);
    QCOMPARE(t.f.Raw(QStringLiteral("confMeasure/Regim")), QStringLiteral("1"));
}

void TFTestTest::adjustmentNavigation_data() {
    standPaces();
}

void TFTestTest::adjustmentNavigation() {
    QFETCH(double, pace);
    TestWindowFixture t(TestWindowFixture::InProcess({0.1, 0, 0}, pace));
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::Adjustment, QStringLiteral("Альфа-1"),
                        QStringLiteral("Регулировка"), {true, false, false}));
    TFTest* w = t.window;
    QCOMPARE(w->windowTitle(), QStringLiteral("Режим регулировки"));
    // The design height, and as wide as the whole program grid needs.
    QVERIFY(w->width() >= TFTest::DesignWidth);
    QCOMPARE(w->height(), TFTest::DesignHeight);
    QVERIFY(t.Find<QWidget>("PNavigator")->isVisible());
    auto* grid = t.Find<ProgramGridView>("DBGrid");
    QVERIFY(!grid->horizontalScrollBar()->isVisible());
    // "Кол. Изм." is hidden in adjustment.
    QVERIFY(grid->isColumnHidden(15));
    for (const char* name : {"APrior", "ASelect", "ANext", "AReport"})
        QVERIFY2(!t.Find<QAction>(name)->isEnabled(), name);
    t.Shot(QStringLiteral("tftest-adjustment-ready"));

    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("ANext")->isEnabled(), 20000);
    QVERIFY(!t.Find<QAction>("APrior")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w->GridTest()->CellText(0, 1).isEmpty(), 20000);
    t.Shot(QStringLiteral("tftest-adjustment-running"));

    t.Click("SpeedButton7"); // ANext
    QCOMPARE(t.S().Points.CurrentIndex(), 1);
    QCOMPARE(grid->currentIndex().row(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("APrior")->isEnabled(), 20000);
    t.Click("SpeedButton5"); // APrior
    QCOMPARE(t.S().Points.CurrentIndex(), 0);
    QCOMPARE(grid->currentIndex().row(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("ASelect")->isEnabled(), 20000);

    // The operator chooses a point in the grid and starts it.
    t.Click("SpeedButton6"); // ASelect
    QVERIFY(!t.Find<QAction>("ANext")->isEnabled());
    QVERIFY(!t.Find<QAction>("APrior")->isEnabled());
    QVERIFY(t.Find<QAction>("AGo")->isEnabled());
    QVERIFY(grid->isEnabled());
    const QRect third = grid->visualRect(grid->model()->index(2, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    QCOMPARE(t.S().Points.CurrentIndex(), 2);
    t.Click("SpeedButton2");
    QVERIFY(!grid->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!t.S().GridView.Text(1, 3).isEmpty(), 20000);
    QCOMPARE(w->GridView()->CellText(1, 3), t.S().GridView.Text(1, 3));
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("APrior")->isEnabled(), 20000);
    QVERIFY(!t.Find<QAction>("ANext")->isEnabled());

    t.Click("SpeedButton3"); // AStop
    QVERIFY(!t.Find<QAction>("AStop")->isEnabled());
    QVERIFY(!t.Find<QAction>("ASelect")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);
    // The report is offered after an adjustment with results; closing asks about the archive,
    // the operator answers with the default button.
    w->close();
    QVERIFY(t.f.boxes.Texts().contains(QStringLiteral("Сохранить данные в архив?")));
}

void TFTestTest::manualRegimeFromTheManualPanel_data() {
    standPaces();
}

void TFTestTest::manualRegimeFromTheManualPanel() {
    QFETCH(double, pace);
    TestWindowFixture t(TestWindowFixture::InProcess({0.1, 0, 0}, pace));
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::Manual, QStringLiteral("Бета-3"), QStringLiteral("Короткая"),
                        {true, false, false}));
    TFTest* w = t.window;
    QCOMPARE(w->windowTitle(), QStringLiteral("Ручной режим"));
    // Outside automatic verification the window is not maximised.
    QVERIFY(!w->windowState().testFlag(Qt::WindowMaximized));
    QVERIFY(w->width() >= TFTest::DesignWidth);
    QCOMPARE(w->height(), TFTest::DesignHeight);
    QVERIFY(t.Find<QWidget>("PHand")->isVisible());
    QVERIFY(!t.Find<QWidget>("PMistake")->isVisible());
    QVERIFY(!t.Find<QWidget>("PTime")->isVisible());
    QVERIFY(t.Find<QRadioButton>("RBPower")->isEnabled());
    QCOMPARE(t.Find<QLineEdit>("DBVoltage")->text(), QStringLiteral("57.7"));
    QCOMPARE(t.Find<QLineEdit>("DBTok")->text(), QStringLiteral("5.000"));

    // Power factor, load character and angle follow each other while typed.
    auto* km = t.Find<QLineEdit>("DBkm");
    auto* lc = t.Find<QComboBox>("DBLC");
    auto* angle = t.Find<QLineEdit>("DBAngle");
    lc->setCurrentIndex(0);
    t.C().Data().ADOHand().setValue(QStringLiteral("PLC"), 0);
    type(km, QStringLiteral("0.5"));
    QCOMPARE(lc->currentText(), QStringLiteral("L"));
    QCOMPARE(angle->text(), QStringLiteral("60"));
    lc->setFocus();
    lc->setCurrentIndex(2);
    emit lc->activated(2);
    QCOMPARE(angle->text(), QStringLiteral("300"));
    type(angle, QStringLiteral("90"));
    QCOMPARE(lc->currentText(), QStringLiteral("L"));
    QCOMPARE(km->text(), QStringLiteral("0.00"));
    type(angle, QStringLiteral("400"));
    QCOMPARE(angle->text(), QStringLiteral("40")); // 400 is beyond 360: the last digit is refused

    // The current fields turn red above 10 A and light red above the type's maximum.
    auto* tok = t.Find<QLineEdit>("DBTok");
    auto* perTok = t.Find<QLineEdit>("DBPerTok");
    type(perTok, QStringLiteral("300"));
    QCOMPARE(tok->palette().color(QPalette::Base), QColor(255, 0, 0));
    QCOMPARE(perTok->palette().color(QPalette::Base), QColor(255, 0, 0));
    type(perTok, QStringLiteral("100"));
    QCOMPARE(perTok->palette().color(QPalette::Base), QColor(Qt::white));
    // Only the range and decimals are taken, always with ".".
    type(tok, QStringLiteral("1.2345"));
    QCOMPARE(tok->text(), QStringLiteral("1.234"));
    type(tok, QStringLiteral("5"));
    auto* voltage = t.Find<QLineEdit>("DBVoltage");
    type(voltage, QStringLiteral("2,5"));
    QCOMPARE(voltage->text(), QStringLiteral("25"));
    type(voltage, QStringLiteral("57.7"));

    // Leaving a field stores the row, an empty one as 0.
    auto* freq = t.Find<QLineEdit>("DBFreg");
    type(freq, QString());
    t.Find<QLineEdit>("DBVoltage")->setFocus();
    QCOMPARE(storedHand(t.f.Db(), QStringLiteral("PFreq")).toDouble(), 0.0);
    QCOMPARE(storedHand(t.f.Db(), QStringLiteral("PAngle")).toInt(), 40);
    auto* sync = t.Find<QCheckBox>("DBFregOut");
    sync->click();
    QCOMPARE(freq->text(), QStringLiteral("50.0"));
    QVERIFY(!freq->isEnabled());
    QCOMPARE(storedHand(t.f.Db(), QStringLiteral("PFreq")).toDouble(), 50.0);
    sync->click();
    QVERIFY(freq->isEnabled());
    type(km, QStringLiteral("1"));
    t.Find<QLineEdit>("DBVoltage")->setFocus();
    t.Shot(QStringLiteral("tftest-manual-ready"));

    // Power measurement: one large value in the live grid.
    t.Find<QRadioButton>("RBPower")->click();
    QVERIFY(t.Find<QRadioButton>("RBPower")->isChecked());
    QCOMPARE(t.Find<QStackedWidget>("PRegimPanels")->currentWidget()->objectName(),
             QStringLiteral("PHPower"));
    t.Click("SpeedButton2");
    QVERIFY(!t.Find<QWidget>("RGReg")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!w->GridTest()->CellText(1, 0).isEmpty(), 20000);
    QCOMPARE(w->GridTest()->font().pointSize(), 40);
    QCOMPARE(w->GridTest()->CellText(1, 0), t.S().GridTest.Text(1, 0));
    t.Shot(QStringLiteral("tftest-manual-power"));
    t.Click("SpeedButton3");
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);
    QVERIFY(t.Find<QWidget>("RGReg")->isEnabled());

    // The view toggle shows the result pages in manual mode.
    t.Click("BView");
    QCOMPARE(t.Find<QStackedWidget>("PControl")->currentWidget()->objectName(),
             QStringLiteral("TSGraphic"));
    auto* tabs = t.Find<QTabWidget>("PCResult");
    QCOMPARE(tabs->tabText(0), QStringLiteral("Результат"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Диаграма"));
    t.Click("BView");

    // A double click on Lmode shows and hides the main window's log.
    auto* memo = t.f.Find<QPlainTextEdit>("Memo1");
    QVERIFY(!memo->isVisible());
    QTest::mouseDClick(t.Find<QLabel>("Lmode"), Qt::LeftButton);
    QVERIFY(memo->isVisible());
    QTest::mouseDClick(t.Find<QLabel>("LTime"), Qt::LeftButton);
    QVERIFY(!memo->isVisible());

    // A manual test never asks about the archive.
    const size_t before = t.f.boxes.boxes.size();
    w->close();
    QCOMPARE(t.f.boxes.boxes.size(), before);
}

void TFTestTest::modalDialogLeavesTheLinkRunning() {
    TestWindowFixture t({QStringLiteral("--errors"), QStringLiteral("1:0.1")});
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::Manual, QStringLiteral("Бета-3"), QStringLiteral("Короткая"),
                        {true, false, false}));
    // A power measurement reports every second.
    t.Find<QRadioButton>("RBPower")->click();
    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(!t.window->GridTest()->CellText(1, 0).isEmpty(), 20000);

    // The readings dialog stays open for two seconds; the stand's messages go on being read and
    // handed to the result handlers meanwhile.
    int messagesWhileOpen = 0;
    int resultsWhileOpen = 0;
    bool open = false;
    QObject::connect(&t.C().Link(), &link::StandLink::messageReceived, [&] {
        if (open)
            ++messagesWhileOpen;
    });
    QObject::connect(&t.C().Rules(), &execution::MessageRules::resultReceived, [&] {
        if (open)
            ++resultsWhileOpen;
    });
    QTimer::singleShot(2000, [&] {
        auto* dialog = qobject_cast<TFInput*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        for (const char* name : {"Num1", "Num2", "Num3"})
            dialog->findChild<QLineEdit*>(QString::fromLatin1(name))->setText(QStringLiteral("1"));
        open = false;
        dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    open = true;
    const auto readings = t.S().ui().askReadings({});
    QVERIFY(readings.has_value());
    QCOMPARE((*readings)[0], 1.0);
    QVERIFY(messagesWhileOpen > 0);
    QVERIFY(resultsWhileOpen > 0);
    t.Click("SpeedButton3");
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);
}

// A value changed while the stand measures reaches it only with the next ▶: until then the field
// shows it is pending, by its colour and its hint; ▶ sends it and clears the mark.
void TFTestTest::manualValueChangedWhileMeasuringIsPendingUntilSent_data() {
    standPaces();
}

void TFTestTest::manualValueChangedWhileMeasuringIsPendingUntilSent() {
    QFETCH(double, pace);
    TestWindowFixture t(TestWindowFixture::InProcess({0.1, 0, 0}, pace));
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::Manual, QStringLiteral("Бета-3"), QStringLiteral("Короткая"),
                        {true, false, false}));
    auto* perTok = t.Find<QLineEdit>("DBPerTok");
    auto* voltage = t.Find<QLineEdit>("DBVoltage");
    auto* phaseIB = t.Find<QCheckBox>("DBPhaseIB");
    const QColor normal = perTok->palette().color(QPalette::Text);
    auto pending = [](QWidget* field) {
        return field->toolTip() == execution::HandPending::Hint &&
               field->palette().color(QPalette::Text) ==
                   QColor(execution::HandPending::TextColour.r,
                          execution::HandPending::TextColour.g,
                          execution::HandPending::TextColour.b);
    };
    // Before a test nothing waits: the values go with the first ▶.
    type(perTok, QStringLiteral("100"));
    QTest::keyClick(perTok, Qt::Key_Return);
    QVERIFY(!pending(perTok));

    t.Find<QRadioButton>("RBPower")->click();
    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(!t.window->GridTest()->CellText(1, 0).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);
    QCOMPARE(t.StandState()[QStringLiteral("PercentI")].toDouble(), 100.0);

    type(perTok, QStringLiteral("50"));
    QTest::keyClick(perTok, Qt::Key_Return);
    QTest::mouseClick(phaseIB, Qt::LeftButton, {}, QPoint(8, phaseIB->height() / 2));
    QVERIFY(!phaseIB->isChecked());
    QVERIFY(pending(perTok));
    QVERIFY(pending(phaseIB));
    QVERIFY(!pending(voltage));
    QCOMPARE(voltage->palette().color(QPalette::Text), normal);
    QVERIFY(voltage->toolTip().isEmpty());
    t.Shot(QStringLiteral("tftest-manual-pending"));
    // The stand still puts out the old current.
    QTest::qWait(200);
    QCOMPARE(t.StandState()[QStringLiteral("PercentI")].toDouble(), 100.0);

    // Typing the sent value back leaves nothing pending.
    type(perTok, QStringLiteral("100"));
    QTest::keyClick(perTok, Qt::Key_Return);
    QVERIFY(!pending(perTok));
    type(perTok, QStringLiteral("50"));
    QTest::keyClick(perTok, Qt::Key_Return);
    QVERIFY(pending(perTok));

    t.Click("SpeedButton2");
    QVERIFY(!pending(perTok));
    QVERIFY(!pending(phaseIB));
    QCOMPARE(perTok->palette().color(QPalette::Text), normal);
    QVERIFY(perTok->toolTip().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(t.StandState()[QStringLiteral("PercentI")].toDouble(), 50.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);

    // Once the test is stopped a change waits for no ▶ of this test.
    type(perTok, QStringLiteral("20"));
    QTest::keyClick(perTok, Qt::Key_Return);
    QVERIFY(pending(perTok));
    t.Click("SpeedButton3");
    QTRY_VERIFY_WITH_TIMEOUT(!t.Find<QAction>("AStop")->isEnabled(), 10000);
    QVERIFY(!pending(perTok));
}

// The stand may answer faster than the program's own waits (the demo's simulator at 0.1 beside a
// program at 1) or at the same pace: either way every point is measured at its own settings.
void TFTestTest::wholeVerificationWithEveryPointKind_data() {
    standPaces();
}

void TFTestTest::wholeVerificationWithEveryPointKind() {
    QFETCH(double, pace);
    // Every value carries its settings: (2 - |KM|) x I% x U% / 10^4 tenths of a percent more.
    constexpr double kShift = 0.1;
    const std::array<double, 3> errors{0.2, -0.4, 1.3};
    TestWindowFixture t(
        TestWindowFixture::InProcess(errors, pace, kShift));
    QVERIFY(t.Ready());
    // A short warm-up before the program.
    t.f.Find<QCheckBox>("CBProgon")->click();
    QVERIFY(t.C().Data().ADOHand().value(QStringLiteral("PProgon")).toInt() != 0);
    QVERIFY(t.StartMode(WorkingMode::AutoVerification, QStringLiteral("Бета-3"),
                        QStringLiteral("Поверка"), {true, true, true}));

    // The operator types the registers into the readings dialog before and after the counting
    // device test: place 3 gains 2 % more than the energy put out.
    QStringList moments;
    QStringList shown;
    bool overTestWindow = true;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<TFInput*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        moments << dialog->findChild<QLabel*>(QStringLiteral("Label5"))->text();
        // The dialog belongs to the test window: the window manager keeps it over that window
        // and leaves the main window where it is.
        overTestWindow = overTestWindow && dialog->parentWidget() == t.window &&
                         dialog->windowHandle()->transientParent() == t.window->windowHandle();
        for (int i = 0; i < 3; ++i)
            shown << dialog->findChild<QLineEdit*>(QStringLiteral("Num%1").arg(i + 1))->text();
        const bool after = moments.size() > 1;
        const QStringList values = after ? QStringList{"1000.01", "2000.01", "3000.0102"}
                                         : QStringList{"1000", "2000", "3000"};
        for (int i = 0; i < 3; ++i)
            dialog->findChild<QLineEdit*>(QStringLiteral("Num%1").arg(i + 1))->setText(values[i]);
        dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    answerer.start(20);
    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(t.f.boxes.Texts().contains(QStringLiteral("Тест завершен")), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);
    answerer.stop();
    QVERIFY(!t.f.boxes.Texts().contains(QStringLiteral("Источник не отвечает !")));

    QCOMPARE(moments.size(), 2);
    QVERIFY(overTestWindow);
    // Nothing entered before: both dialogs open empty.
    QCOMPARE(shown, QStringList(6, QString()));
    // The warm-up ran first, then every point: the error points, sensitivity (8), creep (9) and
    // the counting device (10).
    QCOMPARE(t.S().Points.Rows().size(), 11);
    QCOMPARE(t.S().Points.Rows().first().PMode, data::PointKind::WarmUp);
    for (int p : {8, 9})
        QVERIFY2(t.S().PointResults[p].PointDone, qPrintable(QString::number(p)));
    const session::PointRecord& counting = t.S().PointResults[10];
    QVERIFY(std::abs(double(counting.ValueResult[0])) < 0.01);
    QVERIFY(std::abs(double(counting.ValueResult[2]) - 2.0) < 0.01);
    // Each error point's values were measured at that point's power factor, current and voltage.
    for (const data::TestPoint& p : t.S().Points.Rows()) {
        if (p.PMode != data::PointKind::Error)
            continue;
        const session::PointRecord& r = t.S().PointResults[p.PNumPoint1];
        const double shift =
            kShift * (2 - std::abs(p.PKM)) * p.PPersentI / 100 * p.PPersentU / 100;
        for (int c = 1; c <= 3; ++c) {
            const QString where = QStringLiteral("point %1 place %2").arg(p.PNumPoint1).arg(c);
            QVERIFY2(r.PointDone, qPrintable(where));
            QCOMPARE(r.CountResult[c - 1], p.PCountMeasure);
            QVERIFY2(std::abs(double(r.MeanResult[c - 1]) - (errors[c - 1] + shift)) < 0.0011,
                     qPrintable(where + QStringLiteral(": ") +
                                QString::number(double(r.MeanResult[c - 1]))));
        }
    }

    // Closing asks whether to archive; yes opens the report window, where the operator types the
    // meter numbers and saves the test.
    auto* report = t.f.Main()->findChild<QDialog*>(QStringLiteral("FInitReport"));
    QVERIFY(report);
    bool saved = false;
    t.C().TestWindow().OpenReportWindow = [&] {
        QTimer::singleShot(0, [&] {
            for (int n = 1; n <= 3; ++n)
                type(report->findChild<QLineEdit*>(QStringLiteral("ENUM%1").arg(n)),
                     QStringLiteral("77%1").arg(n));
            QTest::mouseClick(report->findChild<QToolButton*>(QStringLiteral("SpeedButton7")),
                              Qt::LeftButton);
            saved = t.S().ArchiveSaved();
            report->reject();
        });
        report->exec();
    };
    t.window->close();
    QTRY_VERIFY(!t.window->isVisible());
    QVERIFY(saved);
    QSqlDatabase side = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "archive");
    side.setDatabaseName(t.f.Db());
    QVERIFY(side.open());
    QSqlQuery q(side);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM TMeasure")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(q.exec(QStringLiteral("SELECT PNumber FROM TPositionCH ORDER BY PPositionCh")));
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    QCOMPARE(numbers, (QStringList{"771", "772", "773"}));
    q = QSqlQuery();
    side.close();
    side = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("archive"));
}

// The operator presses "Старт" while the stand's reference meter is past its calibration: the
// box names it and the test does not start.
void TFTestTest::expiredReferenceRefusesTheStart() {
    TestWindowFixture t(TestWindowFixture::InProcess({0, 0, 0}));
    QVERIFY(t.Ready());
    const QDate expired = QDate::currentDate().addDays(-3);
    QVERIFY(useExpiredReference(t.f.Db(), expired));
    QVERIFY(t.StartMode(WorkingMode::AutoVerification, QStringLiteral("Бета-3"),
                        QStringLiteral("Короткая"), {true, false, false}));
    t.Click("SpeedButton2");
    const QString text = QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истек ") +
                         expired.toString(QStringLiteral("dd.MM.yyyy"));
    QTRY_VERIFY_WITH_TIMEOUT(t.f.boxes.Texts().contains(text), 5000);
    QVERIFY(!t.Find<QAction>("AStop")->isEnabled());
    QVERIFY(t.Find<QAction>("AGo")->isEnabled());
    QCOMPARE(t.StandState()[QStringLiteral("voltage")].toDouble(), 0.0);
}

// The laboratory lets the operator decide: "Старт" asks whether to go on with the expired meter;
// "Нет" leaves the test unstarted, "Да" starts it with the decision kept for its archive.
void TFTestTest::expiredReferenceAsksWhereTheLaboratoryAllows() {
    TestWindowFixture t(TestWindowFixture::InProcess({0, 0, 0}));
    QVERIFY(t.Ready());
    const QDate expired = QDate::currentDate().addDays(-3);
    QVERIFY(useExpiredReference(t.f.Db(), expired));
    t.f.settings->WriteBool(QStringLiteral("laboratory"), QStringLiteral("ReferenceExpiredAsk"),
                            true);
    QVERIFY(t.StartMode(WorkingMode::AutoVerification, QStringLiteral("Бета-3"),
                        QStringLiteral("Короткая"), {true, false, false}));
    const QString question =
        QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истек ") +
        expired.toString(QStringLiteral("dd.MM.yyyy")) +
        QStringLiteral(". Продолжить поверку с этим эталоном?");
    t.f.boxes.Answer(question, QMessageBox::No);
    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(t.f.boxes.Texts().contains(question), 5000);
    QVERIFY(!t.Find<QAction>("AStop")->isEnabled());
    QCOMPARE(t.StandState()[QStringLiteral("voltage")].toDouble(), 0.0);
    QVERIFY(t.S().ExpiredReferencesAccepted.isEmpty());

    t.f.boxes.Answer(question, QMessageBox::Yes);
    t.Click("SpeedButton2");
    QTRY_COMPARE_WITH_TIMEOUT(int(t.f.boxes.Texts().count(question)), 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AStop")->isEnabled(), 5000);
    QCOMPARE(t.S().ExpiredReferencesAccepted.size(), 1);
    QCOMPARE(t.S().ExpiredReferencesAccepted[0].Serial, QStringLiteral("0451"));
    QVERIFY(!t.S().ExpiredReferencesAccepted[0].ExpiredAcceptedBy.isEmpty());
    t.Shot(QStringLiteral("tftest-expired-reference-accepted"));
    t.Find<QAction>("AStop")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!t.Find<QAction>("AStop")->isEnabled(), 10000);
}

QTEST_MAIN(TFTestTest)
#include "tftest_test.moc"
