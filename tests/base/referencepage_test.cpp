// The page "Эталоны" of provixm-base driven as an operator would: a standard typed into the
// dialog (bad input told and kept), edited, used from now on and retired, every write seen in
// the file through the same store provixm-db uses.

#include "scriptedoperator.h"

#include "basewindow.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/referencestandards.h"
#include "referencedialog.h"
#include "referencepage.h"
#include "screenshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace provixm;
using data::ReferenceStandard;
using data::ReferenceStandards;

// Drives the page and its dialog through their widgets, then checks the outcome three ways: the
// grid's text, the messages to the operator and the records read back from the database. init()
// gives each test an empty database and a window with this page in front. One test feeds a table
// of wrong values, one at a time, into a form that is otherwise valid. The other follows two
// standards through a single sequence of steps in which each step builds on the last, so its order
// matters.
class ReferencePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // The window and the checks share this connection, so a check sees what the page has just
    // written.
    const QString connection_ = QStringLiteral("reference-page-test");
    testsupport::ScriptedOperator ui_;
    std::unique_ptr<base::BaseWindow> window_;

    // Valid only between init() and cleanup(), while the window exists.
    base::ReferencePage& page() { return window_->referencePage(); }
    QTableWidget* grid() {
        return page().findChild<QTableWidget*>(QStringLiteral("GridReference"));
    }
    // Fetches the handle anew for each use, so none is left over when cleanup() closes the
    // connection.
    QSqlDatabase db() { return QSqlDatabase::database(connection_); }

    // The caller names the widget to search, the page or the dialog. A disabled button is reported
    // as a failure, since a mouse click on it would do nothing and the test would fail later for a
    // less obvious reason.
    void click(QWidget* in, const char* name) {
        auto* b = in->findChild<QPushButton*>(QLatin1String(name));
        QVERIFY2(b, name);
        QVERIFY2(b->isEnabled(), name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void type(const char* name, const QString& text) {
        QVERIFY(page().dialog());
        auto* e = page().dialog()->findChild<QLineEdit*>(QLatin1String(name));
        QVERIFY2(e, name);
        // Typed as the keyboard's input method would put it in: Cyrillic has no key codes here.
        e->selectAll();
        // insert() replaces the selected text, so the old value goes first. An empty text just
        // clears the field, which the "empty" rows of the bad input test depend on.
        e->insert(text);
    }
    // Needs an open dialog and an existing field; neither is checked here.
    QString typed(const char* name) {
        return page().dialog()->findChild<QLineEdit*>(QLatin1String(name))->text();
    }
    void chooseKind(const QString& text) {
        auto* kind = page().dialog()->findChild<QComboBox*>(QStringLiteral("CBRefKind"));
        QVERIFY(kind);
        // An unknown text gives index -1, which leaves the box without a choice, so the text must
        // match an item exactly.
        kind->setCurrentIndex(kind->findText(text));
    }
    void clickRow(const QString& serial) {
        QTableWidget* g = grid();
        // The search covers all columns, so the serial must not equal the text of some other cell.
        const auto found = g->findItems(serial, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(serial));
        // The rectangle is in the coordinates of the viewport, so the click is sent there and not
        // to the table itself.
        const QRect cell = g->visualItemRect(found.first());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Gives an empty string for a missing row as well as for an empty cell. Before expecting an
    // empty text, check another column of the same row.
    QString cell(const QString& serial, int column) {
        const auto found = grid()->findItems(serial, Qt::MatchExactly);
        return found.isEmpty() ? QString() : grid()->item(found.first()->row(), column)->text();
    }
    // Reads from the database, not the grid. A serial that is not found gives a default record,
    // which shows up as a mismatch in the caller's comparison.
    ReferenceStandard stored(const QString& serial) {
        for (const ReferenceStandard& s : ReferenceStandards::List(db()))
            if (s.Serial == serial)
                return s;
        return {};
    }
    // Fills every field of the open dialog.
    void typeStandard(const QString& serial, const QString& calibrated, const QString& until) {
        // The kind is not among these fields: the combo box keeps its preset choice, which the
        // page lists as "Эталонный счетчик". A test that needs another kind calls chooseKind()
        // afterwards.
        type("EditRefName", QStringLiteral("Счетчик образцовый"));
        type("EditRefType", QStringLiteral("ЦЭ7008"));
        type("EditRefSerial", serial);
        type("EditRefClass", QStringLiteral("0.05"));
        type("EditRefCertificate", QStringLiteral("С-17"));
        type("EditRefCalibrated", calibrated);
        type("EditRefValidUntil", until);
        type("EditRefLab", QStringLiteral("ЦСМ"));
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        const QString file = dir_->filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        QVERIFY2(data::DbFile::Init(file, true, &error), qPrintable(error));
        QVERIFY2(data::DbConnection::Open(file, connection_, &error), qPrintable(error));
        // Clears the errors, questions and answer left by the previous test before the new window
        // gets the object.
        ui_ = {};
        window_ = std::make_unique<base::BaseWindow>(connection_,
                                                     QStringLiteral(PROVIXM_SOURCE_DIR), ui_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        window_->pages().setCurrentWidget(&page());
    }
    void cleanup() {
        // The window is destroyed before the connection it uses is closed, and the file's
        // directory goes last.
        window_.reset();
        data::DbConnection::Close(connection_);
        dir_.reset();
    }

    // Each bad input is told in words and the dialog stays open with what was typed.
    void badInputIsToldAndKept_data() {
        // Qt Test runs badInputIsToldAndKept() once for each row, with init() and cleanup() around
        // each run, so rows do not affect one another.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("told");
        QTest::newRow("empty name") << "EditRefName"
                                    << ""
                                    << "Ошибка: Не заполнено поле \"Наименование\"";
        // Two spaces count as empty, yet the field must still hold them after the refusal.
        QTest::newRow("empty certificate") << "EditRefCertificate"
                                           << "  "
                                           << "Ошибка: Не заполнено поле \"Свидетельство\"";
        // The form is right but February has no 31st, so the text has to be checked as a real
        // date.
        QTest::newRow("bad date")
            << "EditRefCalibrated"
            << "31.02.2026"
            << "Ошибка: Дата \"31.02.2026\" не распознана: введите ДД.ММ.ГГГГ";
        QTest::newRow("empty date") << "EditRefValidUntil"
                                    << ""
                                    << "Ошибка: Даты поверки и окончания срока — ДД.ММ.ГГГГ";
        // Each date is valid alone; the error comes from comparing it with the 10.03.2026 that
        // typeStandard() put into the other field.
        QTest::newRow("until before calibrated")
            << "EditRefValidUntil"
            << "01.01.2025"
            << "Ошибка: Срок действия свидетельства (01.01.2025) раньше даты поверки (10.03.2026)";
        QTest::newRow("class with a comma")
            << "EditRefClass"
            << "0,05"
            << "Ошибка: Класс точности \"0,05\" — положительное число с точкой, например 0.05";
        QTest::newRow("class zero") << "EditRefClass"
                                    << "0"
                                    << "Ошибка: Класс точности \"0\" — положительное число с "
                                       "точкой, например 0.05";
        // Clashes with the standard recorded at the start of the test, so the two serials must
        // stay the same.
        QTest::newRow("duplicate serial") << "EditRefSerial"
                                          << "0451"
                                          << "Ошибка: Эталон № 0451 уже записан";
    }
    void badInputIsToldAndKept() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, told);
        // A standard already in the database, there for the duplicate row to run into. In the
        // other rows it must simply stay the only one.
        ReferenceStandard recorded;
        recorded.Name = QStringLiteral("Прежний");
        recorded.Kind = QStringLiteral("meter");
        recorded.Type = QStringLiteral("ЦЭ7008");
        recorded.Serial = QStringLiteral("0451");
        recorded.AccuracyClass = 0.1;
        recorded.Certificate = QStringLiteral("С-1");
        recorded.CalibratedOn = QDate(2025, 1, 1);
        recorded.ValidUntil = QDate(2026, 1, 1);
        QString error;
        QVERIFY(ReferenceStandards::Add(db(), recorded, &error));
        // The record was added past the page, which has to read the list again.
        page().refresh();

        click(&page(), "BRefAdd");
        // Everything typed here is valid, so the one value replaced next is the only cause of an
        // error. The second date is in ISO form on purpose: were that form refused, rows that
        // leave it in place would get a different message.
        typeStandard(QStringLiteral("0452"), QStringLiteral("10.03.2026"),
                     QStringLiteral("2027-03-09"));
        type(qPrintable(field), text);
        click(page().dialog(), "BRefSave");
        // Compares the whole list, so a second message for the same input would fail too.
        QCOMPARE(ui_.errors, QStringList{told});
        QVERIFY(page().dialog() && page().dialog()->isVisible());
        QCOMPARE(typed(qPrintable(field)), text);
        // A field that was not at fault must keep its text as well.
        QCOMPARE(typed("EditRefLab"), QStringLiteral("ЦСМ"));
        // One record means the refused standard was not written.
        QCOMPARE(ReferenceStandards::List(db()).size(), 1);
    }

    void addEditUseAndRetire() {
        // With no standard to select there is nothing to edit.
        QVERIFY(!page().findChild<QPushButton*>(QStringLiteral("BRefEdit"))->isEnabled());
        click(&page(), "BRefAdd");
        typeStandard(QStringLiteral("0451"), QStringLiteral("10.03.2026"),
                     QStringLiteral("09.03.2027"));
        click(page().dialog(), "BRefSave");
        QVERIFY2(ui_.errors.isEmpty(), qPrintable(ui_.errors.join('\n')));
        // The dialog may go away only after the click has returned, so this runs the event loop
        // until the page no longer reports one.
        QTRY_VERIFY(!page().dialog());
        QCOMPARE(window_->statusBar()->currentMessage(), QStringLiteral("Эталон № 0451 записан"));
        QList<ReferenceStandard> kept = ReferenceStandards::List(db());
        QCOMPARE(kept.size(), 1);
        // 09.03.2027 is read day first, as 9 March and not 3 September.
        QCOMPARE(kept[0].ValidUntil, QDate(2027, 3, 9));
        QCOMPARE(kept[0].AccuracyClass, 0.05);
        QCOMPARE(kept[0].Lab, QStringLiteral("ЦСМ"));
        QCOMPARE(cell("0451", 1), QStringLiteral("Эталонный счетчик"));
        QCOMPARE(cell("0451", 7), QStringLiteral("09.03.2027"));
        // Empty means neither in use nor retired. The two checks above prove that the row exists,
        // so the empty text is not that of a missing row.
        QCOMPARE(cell("0451", 9), QString());

        // A second one, a source; then the meter's certificate renewed by editing it.
        click(&page(), "BRefAdd");
        typeStandard(QStringLiteral("И-9"), QStringLiteral("2026-01-15"),
                     QStringLiteral("2027-01-14"));
        // Comes after typeStandard(), which would otherwise overwrite the name.
        type("EditRefName", QStringLiteral("Источник фиктивной мощности"));
        chooseKind(QStringLiteral("Источник"));
        click(page().dialog(), "BRefSave");
        QTRY_VERIFY(!page().dialog());
        // With two standards listed, the click decides which one the edit applies to.
        clickRow(QStringLiteral("0451"));
        click(&page(), "BRefEdit");
        QCOMPARE(typed("EditRefCalibrated"), QStringLiteral("10.03.2026"));
        type("EditRefCertificate", QStringLiteral("С-18"));
        type("EditRefValidUntil", QStringLiteral("01.04.2028"));
        click(page().dialog(), "BRefSave");
        QTRY_VERIFY(!page().dialog());
        QCOMPARE(cell("0451", 5), QStringLiteral("С-18"));
        QCOMPARE(cell("0451", 7), QStringLiteral("01.04.2028"));
        // Still two: saving an edit changes the record and does not add another.
        QCOMPARE(ReferenceStandards::List(db()).size(), 2);

        // Used from now on: the stand's start check sees it.
        clickRow(QStringLiteral("0451"));
        click(&page(), "BRefUse");
        QCOMPARE(cell("0451", 9), QStringLiteral("Используется"));
        QCOMPARE(ReferenceStandards::InUse(db()).size(), 1);
        // The certificate is the renewed one, so use applies to the edited record.
        QCOMPARE(ReferenceStandards::InUse(db())[0].Certificate, QStringLiteral("С-18"));
        // Only the beginning is compared, because the moment that follows differs from run to run.
        QVERIFY(window_->statusBar()->currentMessage().startsWith(
            QStringLiteral("Эталон № 0451 используется с ")));

        // An edit that would change the kind of the one in use is refused.
        click(&page(), "BRefEdit");
        chooseKind(QStringLiteral("Источник"));
        click(page().dialog(), "BRefSave");
        QCOMPARE(ui_.errors, QStringList{QStringLiteral(
                                 "Ошибка: Эталон № 0451 используется: его вид не меняется")});
        // The refused dialog stays open, so it has to be closed before the page's buttons are used
        // again.
        click(page().dialog(), "BRefCancel");
        QTRY_VERIFY(!page().dialog());
        QCOMPARE(stored("0451").Kind, QStringLiteral("meter"));

        // Retired after the operator confirms; "no" leaves it in use.
        ui_.yes = false;
        click(&page(), "BRefRetire");
        QCOMPARE(ReferenceStandards::InUse(db()).size(), 1);
        ui_.yes = true;
        click(&page(), "BRefRetire");
        // The declined question counts too, so the confirmed one is at index 1.
        QCOMPARE(ui_.questions.size(), 2);
        QVERIFY(ui_.questions[1].startsWith(
            QStringLiteral("Вывести эталон Счетчик образцовый № 0451 из эксплуатации?")));
        QVERIFY(ReferenceStandards::InUse(db()).isEmpty());
        QCOMPARE(cell("0451", 9), QStringLiteral("Выведен"));

        // Each write the page made is in the audit trail; the refused edit and the "no" are not.
        QStringList events;
        for (const data::AuditEntry& e : data::AuditTrail::Read(db()))
            events << data::AuditTrail::ActionCode(e.What) + ' ' + e.Table + ' ' + e.Name;
        const QString meter = QStringLiteral(" TReferenceStandard Счетчик образцовый № 0451");
        // The order is that of the writes: two created, then three changes to the meter, namely
        // the edited certificate, the start of use and the retirement.
        QCOMPARE(events, (QStringList{"create" + meter,
                                      QStringLiteral("create TReferenceStandard Источник "
                                                     "фиктивной мощности № И-9"),
                                      "change" + meter, "change" + meter, "change" + meter}));

        // This part comes after the checks because it adds a third standard and puts it in use,
        // which would upset the counts and the audit trail above.
        if (gui::test::Screenshot::wanted()) {
            // A calculator in use past its certificate, as the page marks it.
            ReferenceStandard calculator = stored("И-9");
            calculator.Name = QStringLiteral("Вычислитель погрешности");
            calculator.Kind = QStringLiteral("calculator");
            calculator.Serial = QStringLiteral("В-3");
            // Dates are counted from today so that the certificate is past its end whenever this
            // runs. On 10.03.2026 they would be 08.03.2025 and 08.03.2026.
            calculator.CalibratedOn = QDate::currentDate().addYears(-1).addDays(-2);
            calculator.ValidUntil = QDate::currentDate().addDays(-2);
            QString error;
            QVERIFY(ReferenceStandards::Add(db(), calculator, &error));
            QVERIFY(ReferenceStandards::Use(db(), calculator.Serial,
                                            QDateTime::currentDateTimeUtc(), &error));
            page().refresh();
            // Without a selection the marking of the expired standard is not covered by the
            // highlight in the picture.
            grid()->clearSelection();
            gui::test::Screenshot::save(*window_, QStringLiteral("base-references"));
            clickRow(QStringLiteral("0451"));
            click(&page(), "BRefEdit");
            // The dialog must be on screen before its picture is taken.
            QVERIFY(QTest::qWaitForWindowExposed(page().dialog()));
            gui::test::Screenshot::save(*page().dialog(), QStringLiteral("base-reference-dialog"));
        }
    }
};

QTEST_MAIN(ReferencePageTest)
#include "referencepage_test.moc"
