// "Работа с данными" as the operator uses it after a simulated automatic test: the meter numbers
// and channels, the checks, saving to the archive file, the preview with its export and the
// protocol number, printing cancelled, and the designer's template appearing in the list.
#include "core/catalog/archivereprint.h"
#include "gui/designer/templatedesigner.h"
#include "gui/reports/dialogprotocoloutput.h"
#include "gui/reports/tfinitreport.h"
#include "screenshot.h"
#include "testwindowfixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;
using session::WorkingMode;

namespace {

// One value read from the database file through a connection of its own.
QVariant Scalar(const QString& db, const QString& sql) {
    QVariant value;
    {
        QSqlDatabase side = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "side");
        side.setDatabaseName(db);
        if (side.open()) {
            QSqlQuery q(side);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
    return value;
}

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The program's working directory with the shipped templates in its "Report" folder; the
// report window takes its template folder from here when the program starts.
struct WorkingDir {
    WorkingDir() {
        QDir(dir.path()).mkpath(QStringLiteral("Report"));
        for (const char* name : {"protocol.html", "group_protocol.html", "manual_protocol.html"})
            QFile::copy(QStringLiteral(PROVIXM_REPORT_DIR "/") + QLatin1String(name),
                        dir.filePath(QStringLiteral("Report/") + QLatin1String(name)));
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    ~WorkingDir() { QDir::setCurrent(previous); }
    QTemporaryDir dir;
    QString previous;
};

} // namespace

class TFInitReportTest : public QObject {
    Q_OBJECT
private slots:
    void finishedTestToArchiveAndProtocol();
    void manualTestProtocol();
    void closingUnsavedAfterTheArchiveChoiceAsksAgain();
};

void TFInitReportTest::finishedTestToArchiveAndProtocol() {
    WorkingDir work;
    TestWindowFixture t({QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--errors"),
                         QStringLiteral("1:0.2,3:-0.3")});
    QVERIFY(t.Ready());
    // Places 1 and 3 take part; place 2 does not.
    QVERIFY(t.StartMode(WorkingMode::AutoVerification, QStringLiteral("Бета-3"),
                        QStringLiteral("Короткая"), {true, false, true}));
    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(t.f.boxes.Texts().contains(QStringLiteral("Тест завершен")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);
    // The finished test's total time stays in sight once "Тест завершен" is acknowledged.
    const QString total = t.Find<QLabel>("LTime")->text();
    QVERIFY2(total != QStringLiteral("0:00"), qPrintable(total));
    QTest::qWait(200);
    QCOMPARE(t.Find<QLabel>("LTime")->text(), total);

    TFInitReport* report = t.f.app->ReportWindow();
    QVERIFY(report);
    // The test window's report action opens the window modally.
    bool opened = false;
    QTimer::singleShot(0, report, [&] {
        opened = report->isVisible() && report->isModal();
        report->close();
    });
    t.Find<QAction>("AReport")->trigger();
    QVERIFY(opened);

    report->show();
    QVERIFY(QTest::qWaitForWindowExposed(report));
    QCOMPARE(report->windowTitle(), QStringLiteral("Работа с данными"));
    auto* enum1 = report->findChild<QLineEdit*>("ENUM1");
    auto* enum2 = report->findChild<QLineEdit*>("ENUM2");
    auto* enum3 = report->findChild<QLineEdit*>("ENUM3");
    auto* box1 = report->findChild<QCheckBox*>("CBnum1");
    auto* box2 = report->findChild<QCheckBox*>("CBnum2");
    auto* box3 = report->findChild<QCheckBox*>("CBnum3");
    auto* list = report->findChild<QComboBox*>("CBReport");
    QVERIFY(enum1 && enum2 && enum3 && box1 && box2 && box3 && list);
    QCOMPARE(box2->text(), QStringLiteral("Канал 2"));
    QVERIFY(!enum2->isEnabled() && !box2->isEnabled() && !box2->isChecked());
    QVERIFY(box1->isEnabled() && box1->isChecked() && box3->isChecked());
    QVERIFY(report->findChild<QToolButton*>("SpeedButton7")->isVisible());
    QCOMPARE(report->findChild<QToolButton*>("SpeedButton3")->toolTip(),
             QStringLiteral("Предварительный просмотр"));
    QCOMPARE(report->findChild<QToolButton*>("SpeedButton1")->toolTip(),
             QStringLiteral("Обновить список"));
    // The meter error regime offers the automatic and the group protocol; nothing stored yet.
    QCOMPARE(report->control().templates(),
             QStringList({QStringLiteral("group_protocol.html"), QStringLiteral("protocol.html")}));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentIndex(), -1);

    // The checks before anything is done, each with its message.
    const auto lastBox = [&t] { return t.f.boxes.Texts().value(t.f.boxes.Texts().size() - 1); };
    report->findChild<QToolButton*>("SpeedButton5")->click();
    QVERIFY(!box1->isChecked() && !box3->isChecked());
    report->findChild<QAction*>("ADateInBase")->trigger();
    QTRY_COMPARE(lastBox(), QStringLiteral("Нет выбранных счетчиков."));
    report->findChild<QToolButton*>("SpeedButton6")->click();
    QVERIFY(box1->isChecked() && box3->isChecked() && !box2->isChecked());
    Type(enum1, QStringLiteral("M-0001"));
    report->findChild<QAction*>("ADateInBase")->trigger();
    QTRY_COMPARE(lastBox(), QStringLiteral("Необходимо ввести номера всех выбранных счетчиков."));
    // A number too long for the archive is refused, naming the field and the place.
    Type(enum3, QStringLiteral("1234567890123456"));
    report->findChild<QAction*>("ADateInBase")->trigger();
    QTRY_VERIFY(lastBox().contains(QStringLiteral("1234567890123456")));
    QVERIFY2(lastBox().contains(QStringLiteral("места 3")), qPrintable(lastBox()));
    QCOMPARE(Scalar(t.f.Db(), "select count(*) from TMeasure").toInt(), 0);
    QVERIFY(report->findChild<QAction*>("APreeView")->isEnabled());
    report->findChild<QAction*>("APrint")->trigger();
    QTRY_COMPARE(lastBox(), QStringLiteral("Необходимо выбрать шаблон для отчета."));

    // Saved to the archive once: the rows are in the file, with the numbers typed.
    Type(enum3, QStringLiteral("M-0003"));
    Screenshot::saveScreen(QStringLiteral("initreport"));
    QVERIFY(report->findChild<QAction*>("ADateInBase")->isEnabled());
    QAction* sign = report->findChild<QAction*>("ASign");
    QVERIFY(sign && !sign->isEnabled());
    report->findChild<QToolButton*>("SpeedButton7")->click();
    QTRY_VERIFY(!report->findChild<QAction*>("ADateInBase")->isEnabled());
    QVERIFY(!report->findChild<QToolButton*>("SpeedButton7")->isEnabled());
    QVERIFY(t.S().ArchiveSaved());
    const reports::ReportDataset* results = report->control().reportData().find("Результаты");
    QVERIFY(results && results->rowCount() > 0);
    QCOMPARE(Scalar(t.f.Db(), "select count(*) from TMeasure").toInt(), 1);
    QCOMPARE(Scalar(t.f.Db(), "select group_concat(PPositionCh || '=' || PNumber, ';') from "
                              "(select * from TPositionCH order by PPositionCh)")
                 .toString(),
             QStringLiteral("1=M-0001;3=M-0003"));
    QCOMPARE(Scalar(t.f.Db(), "select count(*) from TResult").toInt(), results->rowCount());

    // Once archived the test is signed, once: the sign-off kept with the test's hash.
    QVERIFY(sign->isEnabled());
    report->findChild<QToolButton*>("BSign")->click();
    QTRY_VERIFY(lastBox().startsWith(QStringLiteral("Поверитель: ")));
    QVERIFY(!sign->isEnabled());
    QCOMPARE(Scalar(t.f.Db(), "select count(*) from TSignOff where PHash = (select PHash from "
                              "TArchiveSeal)")
                 .toInt(),
             1);
    Screenshot::saveScreen(QStringLiteral("initreport-signed"));

    // The preview of the automatic protocol: its pages, exported to PDF from the preview, and
    // the protocol number advanced after it.
    const int number = Scalar(t.f.Db(), "select NumProtocol from TProtocol").toInt();
    list->setCurrentIndex(list->findText(QStringLiteral("protocol.html")));
    emit list->activated(list->currentIndex());
    QCOMPARE(report->control().selectedTemplate(), QStringLiteral("protocol.html"));
    const QString pdf = work.dir.filePath(QStringLiteral("preview.pdf"));
    report->output().setExportPath([&pdf](DialogProtocolOutput::Format f) {
        return f == DialogProtocolOutput::Format::Pdf ? pdf : QString();
    });
    int previewPages = 0;
    report->output().setPreviewShown([&previewPages](QPrintPreviewDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&previewPages, &dialog] {
            auto* widget = dialog.findChild<QPrintPreviewWidget*>();
            if (widget && QTest::qWaitFor([widget] { return widget->pageCount() > 0; }, 10000))
                previewPages = widget->pageCount();
            Screenshot::saveScreen(QStringLiteral("preview"));
            if (auto* a = dialog.findChild<QAction*>("AExportPdf"))
                a->trigger();
            dialog.reject();
        });
    });
    const size_t boxesBefore = t.f.boxes.boxes.size();
    report->findChild<QToolButton*>("SpeedButton3")->click();
    QVERIFY(previewPages > 0);
    QCOMPARE(t.f.boxes.boxes.size(), boxesBefore);
    QCOMPARE(Scalar(t.f.Db(), "select NumProtocol from TProtocol").toInt(), number + 1);
    QVERIFY(QFile::exists(pdf));
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(previewPages))),
             qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
    QVERIFY2(text.contains(QStringLiteral("№ %1").arg(number)), qPrintable(text.left(600)));
    QVERIFY(text.contains(QStringLiteral("M-0001")));
    QVERIFY(text.contains(QStringLiteral("M-0003")));
    QVERIFY(text.contains(QStringLiteral("Поверитель: ")));
    QVERIFY(text.contains(QStringLiteral("Бета-3")));
    QVERIFY(text.contains(QStringLiteral("Страница %1 из %1").arg(previewPages)));
    // Reprinted from the archive, the protocol keeps the number it was first shown with.
    {
        reports::ReportData again;
        QString error;
        const qint64 measure = Scalar(t.f.Db(), "select max(PIndex) from TMeasure").toLongLong();
        QVERIFY2(catalog::ArchiveReprint::Build(t.C().Data().database(), measure, again, &error),
                 qPrintable(error));
        QCOMPARE(
            again.find(QStringLiteral("Данные для протокола"))->value(0, "NumProtocol").toInt(),
            number);
    }

    // Printing cancelled in the printer dialog is no error and keeps the number.
    bool printDialogShown = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, report, [&] {
        if (auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            printDialogShown = true;
            dialog->reject();
        }
    });
    poll.start(10);
    report->findChild<QToolButton*>("SpeedButton2")->click();
    poll.stop();
    QVERIFY(printDialogShown);
    QCOMPARE(t.f.boxes.boxes.size(), boxesBefore);
    QCOMPARE(Scalar(t.f.Db(), "select NumProtocol from TProtocol").toInt(), number + 1);

    // A template saved from the designer is listed after a refresh, keeping the choice.
    QTimer::singleShot(0, report, [report] {
        auto* designer = report->findChild<TemplateDesigner*>();
        if (!designer)
            return;
        designer->NewFromSample(QStringLiteral("group_protocol.html"));
        Screenshot::saveScreen(QStringLiteral("designer"));
        designer->SaveAs(QStringLiteral("laboratory"));
        designer->close();
    });
    report->findChild<QToolButton*>("SpeedButton4")->click();
    QVERIFY(QFile::exists(work.dir.filePath(QStringLiteral("Report/laboratory.html"))));
    report->findChild<QToolButton*>("SpeedButton1")->click();
    QCOMPARE(report->control().templates(),
             QStringList({QStringLiteral("group_protocol.html"), QStringLiteral("laboratory.html"),
                          QStringLiteral("protocol.html")}));
    QCOMPARE(list->currentText(), QStringLiteral("protocol.html"));

    // Closing stores the choice; the test window then closes without the archive question.
    report->close();
    QCOMPARE(t.f.Raw(QStringLiteral("report/reportname")), QStringLiteral("protocol.html"));
    QCOMPARE(t.f.Raw(QStringLiteral("report/CBname2")), QStringLiteral("0"));
    const size_t before = t.f.boxes.boxes.size();
    t.Click("SpeedButton4");
    QTRY_VERIFY(!t.window->isVisible());
    QVERIFY(
        !t.f.boxes.Texts().mid(int(before)).contains(QStringLiteral("Сохранить данные в архив?")));
}

void TFInitReportTest::manualTestProtocol() {
    WorkingDir work;
    TestWindowFixture t({QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--errors"),
                         QStringLiteral("1:0.15,2:-0.4,3:0.9")});
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::Manual, QStringLiteral("Бета-3"), QStringLiteral("Короткая"),
                        {true, true, true}));
    t.Find<QRadioButton>("RBMeasureCH")->click();
    t.Click("SpeedButton2");
    // Meter errors of every place are measured until the operator stops.
    QTRY_VERIFY_WITH_TIMEOUT(t.S().RXchan(1).RowCount() >= 6 && t.S().RXchan(3).RowCount() >= 6,
                             60000);
    t.Click("SpeedButton3");
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);

    TFInitReport* report = t.f.app->ReportWindow();
    report->show();
    QVERIFY(QTest::qWaitForWindowExposed(report));
    // No channel boxes, no select buttons and no archive; only manual templates are offered.
    for (const char* hidden :
         {"CBnum1", "CBnum2", "CBnum3", "SpeedButton5", "SpeedButton6", "SpeedButton7"})
        QVERIFY2(!report->findChild<QWidget*>(hidden)->isVisible(), hidden);
    QVERIFY(report->findChild<QLineEdit*>("ENUM2")->isVisible());
    QCOMPARE(report->control().templates(), QStringList{QStringLiteral("manual_protocol.html")});
    // The only template is selected when the stored name is not listed.
    report->close();
    t.f.settings->Sync();
    t.f.Store(QStringLiteral("report/reportname"), QStringLiteral("Manual_protocol.html"));
    t.f.settings->Sync();
    report->show();
    QCOMPARE(report->findChild<QComboBox*>("CBReport")->currentIndex(), 0);

    const QString pdf = work.dir.filePath(QStringLiteral("manual.pdf"));
    report->output().setExportPath([&pdf](DialogProtocolOutput::Format) { return pdf; });
    report->output().setPreviewShown([](QPrintPreviewDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&dialog] {
            if (auto* a = dialog.findChild<QAction*>("AExportPdf"))
                a->trigger();
            dialog.reject();
        });
    });
    // No numbers and no checks in manual mode: the preview goes ahead.
    const size_t boxesBefore = t.f.boxes.boxes.size();
    report->findChild<QAction*>("APreeView")->trigger();
    QCOMPARE(t.f.boxes.boxes.size(), boxesBefore);
    const QString text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, "-"});
    QVERIFY2(text.contains(QStringLiteral("ПРОТОКОЛ ИСПЫТАНИЙ")), qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("Бета-3")));
    QVERIFY(text.contains(QStringLiteral("Место 3")));
    const QString out = qEnvironmentVariable("PROVIXM_PROTOCOL_OUT");
    if (!out.isEmpty())
        QFile::copy(pdf, QDir(out).filePath(QStringLiteral("manual_protocol.pdf")));
    report->close();
}

void TFInitReportTest::closingUnsavedAfterTheArchiveChoiceAsksAgain() {
    WorkingDir work;
    TestWindowFixture t({QStringLiteral("--errors"), QStringLiteral("1:0.2")});
    QVERIFY(t.Ready());
    QVERIFY(t.StartMode(WorkingMode::AutoVerification, QStringLiteral("Бета-3"),
                        QStringLiteral("Короткая"), {true, false, false}));
    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(t.S().ResultsShown(), 30000);
    t.Click("SpeedButton3");
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AReport")->isEnabled(), 10000);

    // The operator chooses to archive on closing the test window; the report window opens and
    // the fixture's operator closes it at once: asked once more, the operator answers no.
    const QString unsaved = QStringLiteral("Данные не сохранены в архив. Закрыть без сохранения?");
    t.f.boxes.Answer(unsaved, QMessageBox::No);
    TFInitReport* report = t.f.app->ReportWindow();
    bool keptOpen = false;
    int askedWhenKept = 0;
    QString statusBeforeSave;
    QString statusAfterSave;
    int step = 0;
    QTimer operatorAtTheReport;
    QObject::connect(&operatorAtTheReport, &QTimer::timeout, report, [&] {
        if (step == 0 && t.f.boxes.Texts().contains(unsaved)) {
            step = 1;
            keptOpen = report->isVisible();
            statusBeforeSave = report->findChild<QLabel*>("LStatus")->text();
            askedWhenKept = int(t.f.boxes.Texts().count(unsaved));
            Screenshot::save(*report, QStringLiteral("initreport-kept-open"));
            // Saved now, the window closes from its close key without a question.
            Type(report->findChild<QLineEdit*>("ENUM1"), QStringLiteral("M-0101"));
            QTest::mouseClick(report->findChild<QToolButton*>("SpeedButton7"), Qt::LeftButton);
        } else if (step == 1 && t.S().ArchiveSaved()) {
            step = 2;
            statusAfterSave = report->findChild<QLabel*>("LStatus")->text();
            Screenshot::save(*report, QStringLiteral("initreport-saved"));
            QTest::keyClick(report, Qt::Key_Escape);
        }
    });
    operatorAtTheReport.start(20);
    t.Click("SpeedButton4");
    QTRY_VERIFY_WITH_TIMEOUT(!t.window->isVisible(), 20000);
    operatorAtTheReport.stop();
    QVERIFY(keptOpen);
    QCOMPARE(askedWhenKept, 1);
    QCOMPARE(step, 2);
    // The status line says the save happened, and nothing before it.
    QCOMPARE(statusBeforeSave, QString());
    QCOMPARE(statusAfterSave, QStringLiteral("Данные сохранены в архив"));
    QCOMPARE(t.f.boxes.Texts().count(unsaved), 1);
    QVERIFY(!report->isVisible());
    QCOMPARE(Scalar(t.f.Db(), "select count(*) from TMeasure").toInt(), 1);

    // Opened by the report action instead, the window closes unsaved without the question: the
    // test window still asks about the archive when it closes.
    QVERIFY(t.StartMode(WorkingMode::AutoVerification, QStringLiteral("Бета-3"),
                        QStringLiteral("Короткая"), {true, false, false}));
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AGo")->isEnabled(), 10000);
    t.Click("SpeedButton2");
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AStop")->isEnabled(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(t.S().ResultsShown(), 30000);
    t.Click("SpeedButton3");
    QTRY_VERIFY_WITH_TIMEOUT(t.Find<QAction>("AReport")->isEnabled(), 10000);
    QTimer::singleShot(0, report, [report] { QTest::keyClick(report, Qt::Key_Escape); });
    t.Find<QAction>("AReport")->trigger();
    QVERIFY(!report->isVisible());
    QCOMPARE(t.f.boxes.Texts().count(unsaved), 1);
    t.C().TestWindow().OpenReportWindow = [] {};
    t.window->close();
}

QTEST_MAIN(TFInitReportTest)
#include "tfinitreport_test.moc"
