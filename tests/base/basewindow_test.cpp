// provixm-base driven as an operator would: meter types, programs with their point grid, the
// protocol data, and the archive with search, reprint, CSV and delete; the stand's data module
// holds the same file open and sees the changes after its refresh.

#include "scriptedoperator.h"

#include "archivepage.h"
#include "auditpage.h"
#include "basewindow.h"
#include "core/catalog/programtable.h"
#include "core/data/accounts.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/tdm.h"
#include "core/reports/archiveseal.h"
#include "core/reports/archiveverifier.h"
#include "core/reports/testsignoff.h"
#include "programpage.h"
#include "protocolpage.h"
#include "screenshot.h"
#include "tippage.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace provixm;
using catalog::PointColumn;

// Drives the real window on a database file made anew for each test. Widgets are found by object
// name and operated by clicks and typed text; the outcome is then read from the widgets, from the
// scripted dialogs in ui_ and, by SQL, from the file itself.
class BaseWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Path of the test's database, by which the data module and the "side" connection open the
    // same file.
    QString file_;
    // Name of the SQL connection that the window and the helper queries share.
    const QString connection_ = QStringLiteral("base-test");
    // Takes the place of the dialogs: `yes` and `typed` are the answers given, while `messages`,
    // `errors` and `questions` collect what the window said. No test empties these lists midway,
    // so a size check counts from the test's start.
    testsupport::ScriptedOperator ui_;
    std::unique_ptr<base::BaseWindow> window_;

    // Looks a widget up by object name and type. A wrong name or a wrong type gives null and a
    // warning with the name, which helps where a caller uses the pointer at once.
    template <typename W> W* find(const char* name) {
        W* w = window_->findChild<W*>(QLatin1String(name));
        if (!w)
            qWarning("no widget %s", name);
        return w;
    }
    // QVERIFY inside a helper returns from the helper alone: a missing button marks the test as
    // failed, but the calling test function runs on.
    void click(const char* name) {
        QPushButton* b = find<QPushButton>(name);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void type(const char* name, const QString& text) {
        QLineEdit* e = find<QLineEdit>(name);
        QVERIFY(e);
        // Typed as the keyboard's input method would put it in: Cyrillic has no key codes here.
        e->selectAll();
        // Replaces the selected old text; without the selection the new text would be put in at
        // the cursor.
        e->insert(text);
    }
    // First column of the first row, with `binds` filling the question marks in order. A failed
    // query or one without rows gives an invalid QVariant, which toInt reads as 0 and toString as
    // an empty text.
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(QSqlDatabase::database(connection_));
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }
    // Runs an insert and returns the key of the new row, which archiveTest needs to attach the
    // child rows. A failed statement is logged with its SQL and does not stop the test.
    qint64 exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(QSqlDatabase::database(connection_));
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec())
            qWarning("%s", qPrintable(sql));
        return q.lastInsertId().toLongLong();
    }
    // Makes the first item that starts with `text` current. The match ignores case, and where
    // several items fit, the order of the list decides.
    void chooseListText(QListWidget* list, const QString& text) {
        const auto items = list->findItems(text, Qt::MatchStartsWith);
        QVERIFY2(!items.isEmpty(), qPrintable(text));
        list->setCurrentItem(items.first());
    }
    // An archived test of meter `number` with two error points, the second outside its limits.
    qint64 archiveTest(const QString& date, const QString& number, int total) {
        // The rows go in from parent to child: the key of the TMeasure row becomes PSecIndex of
        // the meter's row, and that row's key becomes PSecIndex of its results.
        const qint64 m = exec(
            "insert into TMeasure (PDate, PPointerTip, PPointerTest) values (?, 1, 1)", {date});
        // `total` is stored as the meter's verdict: the archive page shows 1 as "Годен", 2 as "Не
        // годен" and 3 as "Условно годен".
        const qint64 p =
            exec("insert into TPositionCH (PSecIndex, PPositionCh, PNumber, PSensitivity, "
                 "PSamochod, PSchDev, PSchDevS, PTotal) values (?, 1, ?, 1, 2, 0, "
                 "'Не проводился', ?)",
                 {m, number, total});
        // The limits are -1 and 1, so 0.25 at point 1 lies inside and 1.5 at point 2 outside. The
        // verdict is not worked out from them: a test stored with `total` 1 has the same two
        // points.
        for (int point = 1; point <= 2; ++point)
            exec("insert into TResult (PSecIndex, PPointNumber, PPersentU, PPhaseUA, PPhaseUB, "
                 "PPhaseUC, PPersentI, PPhaseIA, PPhaseIB, PPhaseIC, PKM, PMeasure, PSKOMeasure, "
                 "PMeasureMax, PMeasureMin, PCountMeasure, PTimeS, PAngle) values "
                 "(?, ?, 100, 1, 1, 1, 100, 1, 1, 1, '1', ?, 0.01, 1, -1, 3, '5', 0)",
                 {p, point, point == 1 ? 0.25 : 1.5});
        // The TMeasure key, which the archive page's entries carry as PIndex.
        return m;
    }

private slots:
    // QtTest calls init before each test function and cleanup after it, so no row, account or
    // message passes from one test to the next.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        file_ = dir_->filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        // The tests count on what the new file already holds, such as the type with PIndex 1,
        // "Бета-3", "Дельта-П" and the programs "Поверка" and "Короткая".
        QVERIFY2(data::DbFile::Init(file_, true, &error), qPrintable(error));
        QVERIFY2(data::DbConnection::Open(file_, connection_, &error), qPrintable(error));
        // Drops the answers and the collected messages of the test before.
        ui_ = {};
        window_ = std::make_unique<base::BaseWindow>(connection_,
                                                     QStringLiteral(PROVIXM_SOURCE_DIR), ui_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        // The order matters: the window works on the connection, so it goes first, and the
        // connection is closed before the folder with its file is removed.
        window_.reset();
        data::DbConnection::Close(connection_);
        dir_.reset();
    }

    // Once the file holds accounts, a verifier may save the protocol data but neither change a
    // type or a program nor delete an archived test; each refusal names the role needed.
    void rightsGuardTheChangesOnceTheFileHoldsAccounts() {
        QSqlDatabase db = QSqlDatabase::database(connection_);
        QString error;
        QVERIFY(data::Accounts::Add(db, "petrova", data::Role::Verifier, "п1", "—", &error));
        QVERIFY(data::Accounts::Add(db, "ivanov", data::Role::Admin, "а1", "—", &error));
        archiveTest(QStringLiteral("2026-03-01T10:00:00"), QStringLiteral("777"), 1);
        // The window from init was made while the file held no accounts. A new one is made now, so
        // that it starts with them and requires a log-in.
        window_ = std::make_unique<base::BaseWindow>(connection_,
                                                     QStringLiteral(PROVIXM_SOURCE_DIR), ui_);
        QVERIFY(window_->user().loginRequired());
        QVERIFY(window_->user().logIn(db, "petrova", "п1"));
        // The log-in went straight to the user object and not through a dialog, so the label is
        // brought up to date here.
        window_->showUser();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(find<QLabel>("LUser")->text(),
                 QStringLiteral("Пользователь: petrova (поверитель)"));

        const QString admin = QStringLiteral("Недостаточно прав: нужна роль «администратор»");
        // Kept to show below that the refused save left the stored name as it was.
        const QString tipBefore = scalar("select PTip from TTip where PIndex = 1").toString();
        QVERIFY(window_->tipPage().choose(1));
        type("EPTip", QStringLiteral("Правка"));
        click("BSave");
        click("BDelete");
        window_->pages().setCurrentWidget(&window_->programPage());
        click("BSaveTest");
        QCOMPARE(ui_.messages, (QStringList{admin, admin, admin}));
        // No question was asked, so the rights are checked before a delete asks for its
        // confirmation.
        QVERIFY(ui_.questions.isEmpty());
        QCOMPARE(scalar("select PTip from TTip where PIndex = 1").toString(), tipBefore);
        window_->pages().setCurrentWidget(&window_->archivePage());
        QVERIFY(window_->archivePage().find());
        // With the one archived test selected, the refusal comes from the missing right and not
        // from an empty selection. It adds the fourth message.
        find<QTableWidget>("GridMeasure")->selectRow(0);
        QVERIFY(!window_->archivePage().removeSelected());
        QCOMPARE(ui_.messages.size(), 4);
        QCOMPARE(scalar("select count(*) from TMeasure").toInt(), 1);
        // The protocol data are the verifier's to edit.
        window_->pages().setCurrentWidget(&window_->protocolPage());
        click("BSaveProtocol");
        // Still four messages: the verifier's save of the protocol data met no refusal.
        QCOMPARE(ui_.messages.size(), 4);

        // An admin may change the type.
        window_->user().load(db);
        // The same window passes from the verifier to the admin, so the type refused above can now
        // be saved in it.
        QVERIFY(window_->user().logIn(db, "ivanov", "а1"));
        window_->pages().setCurrentWidget(&window_->tipPage());
        QVERIFY(window_->tipPage().choose(1));
        type("EPTip", QStringLiteral("Правка"));
        click("BSave");
        QCOMPARE(ui_.messages.size(), 4);
        QCOMPARE(scalar("select PTip from TTip where PIndex = 1").toString(),
                 QStringLiteral("Правка"));
    }

    // Each change of a type or a program is in the audit trail with the columns it changed,
    // written with the change itself; without accounts under "—".
    void typeAndProgramChangesAreInTheAuditTrail() {
        QVERIFY(window_->tipPage().choose(1));
        // The trail names a type by PTip and PIdentificator with a blank between them. The name is
        // read now because the row is deleted further down.
        const QString tip =
            scalar("select PTip || ' ' || PIdentificator from TTip where PIndex = 1").toString();
        type("EPMaker", QStringLiteral("Завод-2"));
        click("BSave");
        ui_.yes = true;
        click("BDelete");
        window_->pages().setCurrentWidget(&window_->programPage());
        const qint64 program =
            scalar("select PIndex from TTest where PNameTable = 'Короткая'").toLongLong();
        QVERIFY(window_->programPage().choose(int(program)));
        // The copy becomes the current program, so the removal that follows takes the copy and
        // leaves "Короткая" in place, as the last two events show.
        QVERIFY(window_->programPage().copyProgram());
        QVERIFY(window_->programPage().removeProgram());
        QStringList events;
        // Read gives the entries oldest first, in the order in which the steps above were done,
        // while the page further down shows them newest first.
        for (const data::AuditEntry& e :
             data::AuditTrail::Read(QSqlDatabase::database(connection_))) {
            events << QStringLiteral("%1 %2 %3 %4")
                          .arg(e.User, data::AuditTrail::ActionCode(e.What), e.Table, e.Name);
            // Without accounts the user is "—", yet the entry still tells the system user, the
            // host and a valid time.
            QVERIFY(!e.OsUser.isEmpty() && !e.Host.isEmpty() && e.Time.isValid());
        }
        QCOMPARE(events, (QStringList{QStringLiteral("— change TTip ") + tip,
                                      QStringLiteral("— delete TTip ") + tip,
                                      QStringLiteral("— create TTest Короткая копия"),
                                      QStringLiteral("— delete TTest Короткая копия")}));
        const QList<data::AuditEntry> all =
            data::AuditTrail::Read(QSqlDatabase::database(connection_));
        // A change records the columns that differ: the maker alone was typed over, so the form's
        // other fields are absent.
        QVERIFY2(all[0].After == QStringLiteral(R"({"PMaker":"Завод-2"})"),
                 qPrintable(all[0].After));
        // A delete keeps the row's last state in Before, here already with the new maker, and
        // leaves After empty.
        QVERIFY(all[1].Before.contains(QStringLiteral("\"PMaker\":\"Завод-2\"")));
        QVERIFY(all[1].After.isEmpty());
        // The points go with their program, so the entry of its delete holds them too, under their
        // table's name.
        QVERIFY(all[3].Before.contains(QStringLiteral("TTestPoint")));

        // "Журнал изменений" lists them newest first, filters by object and exports CSV.
        window_->pages().setCurrentWidget(&window_->auditPage());
        window_->refresh();
        auto* grid = find<QTableWidget>("GridAudit");
        // Row 0 is the latest entry, the delete of the program copy; column 4 shows the action and
        // column 5 the kind of object.
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->item(0, 4)->text(), QStringLiteral("Удаление"));
        QCOMPARE(grid->item(0, 5)->text(), QStringLiteral("Программы испытаний"));
        auto* object = find<QComboBox>("CBAuditObject");
        object->setCurrentIndex(object->findText(QStringLiteral("Типы приборов")));
        click("BAuditFind");
        // Two of the four entries concern types: the change and the delete of the type with PIndex
        // 1.
        QCOMPARE(grid->rowCount(), 2);
        auto* period = find<QCheckBox>("CBAuditPeriod");
        period->setChecked(true);
        // A period that starts tomorrow can hold none of the entries just written, so the search
        // must come back empty.
        find<QDateEdit>("DEAuditFrom")->setDate(QDate::currentDate().addDays(1));
        find<QDateEdit>("DEAuditTo")->setDate(QDate::currentDate().addDays(2));
        click("BAuditFind");
        QCOMPARE(grid->rowCount(), 0);
        period->setChecked(false);
        // The period is off again but the object filter is still set, so the list and the export
        // hold the two type entries.
        click("BAuditFind");
        const QString csv = dir_->filePath(QStringLiteral("журнал.csv"));
        QVERIFY(window_->auditPage().exportCsv(csv));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Rows end with CRLF; skipping empty parts drops the empty piece after the last row. A
        // header and two entries make three lines.
        const QStringList lines =
            QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains(QStringLiteral("Время (UTC);Пользователь")));
        // The change is the older of the two entries and stands last, so the export runs newest
        // first like the page. The 1 is the type's key.
        QVERIFY2(lines[2].contains(QStringLiteral(";Изменение;Типы приборов;1;")),
                 qPrintable(lines[2]));
    }

    // One new type goes through four saves. The first three are refused because of Imax and add
    // one error apiece; the fourth stores the row. The form keeps the other typed fields in
    // between, so just Imax is typed anew.
    void typeIsAddedAfterTheFieldsItNamesAreFixed() {
        click("BAdd");
        type("EPTip", QStringLiteral("Сигма-1"));
        type("EPIdentificator", QStringLiteral("С1-100-5"));
        type("EPUnom", QStringLiteral("100"));
        type("EPInom", QStringLiteral("5"));
        type("EPImax", QStringLiteral("abc"));
        type("EPReductRate", QStringLiteral("1600"));
        click("BSave");
        QCOMPARE(ui_.errors,
                 QStringList{QStringLiteral("Ошибка: Поле \"Imax, А\": введите число")});
        // 2 is a number, but with Inom at 5 the field is refused again, now for its value and not
        // for its form.
        type("EPImax", QStringLiteral("2"));
        click("BSave");
        QCOMPARE(ui_.errors.size(), 2);
        QVERIFY(ui_.errors[1].contains(QStringLiteral("\"Imax, А\"")));
        // Neither refusal so far has left a row behind.
        QCOMPARE(scalar("select count(*) from TTip where PTip = 'Сигма-1'").toInt(), 0);

        // "." is the decimal point here as in the main program: a comma is refused, not guessed.
        type("EPImax", QStringLiteral("60,5"));
        click("BSave");
        QCOMPARE(ui_.errors.size(), 3);
        QVERIFY(ui_.errors[2].contains(QStringLiteral("точка")));
        type("EPImax", QStringLiteral("60.5"));
        click("BSave");
        // The count stays at 3, so "60.5" passed where "60,5" did not.
        QCOMPARE(ui_.errors.size(), 3);
        QCOMPARE(scalar("select PImax from TTip where PTip = 'Сигма-1'").toDouble(), 60.5);
        // The list shows the new type right after the save, without an update by the operator.
        QVERIFY(!find<QListWidget>("LBTip")
                     ->findItems(QStringLiteral("Сигма-1"), Qt::MatchStartsWith)
                     .isEmpty());

        // The search narrows the list; the chosen type stays in the form.
        type("ESearch", QStringLiteral("сигма"));
        // Lower-case "сигма" finds "Сигма-1", so the search ignores case in Cyrillic too, which
        // SQLite's built-in "like" does for ASCII letters alone.
        QCOMPARE(find<QListWidget>("LBTip")->count(), 1);
    }

    // Choosing the type fills the form from its row and switches between two groups of fields: for
    // a converter the meter's group is disabled and the converter's is enabled, with the output
    // range shown as text.
    void aConverterTypeUsesItsOutputRangeNotAConstant() {
        chooseListText(find<QListWidget>("LBTip"), QStringLiteral("Дельта-П"));
        QCOMPARE(find<QComboBox>("CBInstrument")->currentText(), QStringLiteral("Преобразователь"));
        QVERIFY(!find<QWidget>("GBMeter")->isEnabled());
        QVERIFY(find<QWidget>("GBConverter")->isEnabled());
        QCOMPARE(find<QComboBox>("CBDiapason")->currentText(), QStringLiteral("(4 до 20) мА"));
    }

    // The same delete is tried twice: answered with no it changes nothing, answered with yes it
    // removes the type's row and leaves the archived test.
    void deletingAnArchivedTypeAsksFirst() {
        archiveTest(QStringLiteral("2026-03-01T10:00:00"), QStringLiteral("777"), 1);
        // Read while the row still exists, to be compared with the name the archive shows once it
        // is gone.
        const QString name =
            scalar("select PTip || ' ' || PIdentificator from TTip where PIndex = 1").toString();
        QVERIFY(window_->tipPage().choose(1));
        ui_.yes = false;
        click("BDelete");
        QCOMPARE(ui_.questions.size(), 1);
        // The question tells how many archived tests use the type, which is the one inserted
        // above.
        QVERIFY(ui_.questions[0].contains(QStringLiteral("испытания архива: 1")));
        QCOMPARE(scalar("select count(*) from TTip where PIndex = 1").toInt(), 1);
        ui_.yes = true;
        click("BDelete");
        QCOMPARE(scalar("select count(*) from TTip where PIndex = 1").toInt(), 0);
        QCOMPARE(scalar("select count(*) from TMeasure").toInt(), 1);
        // The archive still lists the test under the type's kept name, marked as deleted, and
        // finds it by that type.
        window_->pages().setCurrentWidget(&window_->archivePage());
        window_->archivePage().find();
        QCOMPARE(find<QTableWidget>("GridMeasure")->item(0, 1)->text(),
                 name + QStringLiteral(" (удален)"));
        QVERIFY(!name.isEmpty());
        // Has the filter's choices read again, now that the type is deleted.
        window_->archivePage().refreshChoices();
        auto* tips = find<QComboBox>("CBTipFilter");
        const int deleted = tips->findData(1);
        // findData gives -1 for a missing key, and above 0 also means that the deleted type is not
        // the first entry of the filter.
        QVERIFY(deleted > 0);
        QVERIFY(tips->itemText(deleted).endsWith(QStringLiteral("(удален)")));
        tips->setCurrentIndex(deleted);
        QVERIFY(window_->archivePage().find());
        QCOMPARE(window_->archivePage().entries().size(), 1);
    }

    // Two users of one file: the data module opens it by its path and keeps the points in
    // ADOTestBuf, so what the page saves shows up there after Refresh and a new load, not before.
    void programEditedHereIsSeenByTheDataModuleAfterItsRefresh() {
        data::TDM dm(ui_);
        QVERIFY(dm.DataModuleCreate(file_));
        const qint64 key =
            scalar("select PIndex from TTest where PNameTable = 'Короткая'").toLongLong();
        // The points are loaded for the program that is current in ADOTest1, so it is located
        // first, here and again after the refresh.
        QVERIFY(dm.ADOTest1().locate(QStringLiteral("PIndex"), key));
        QVERIFY(dm.LoadTestPoints(false, true));
        QCOMPARE(dm.ADOTestBuf().count(), 3);

        window_->pages().setCurrentWidget(&window_->programPage());
        chooseListText(find<QListWidget>("LBTest"), QStringLiteral("Короткая"));
        QTableView* grid = find<QTableView>("GridPoints");
        QCOMPARE(grid->model()->rowCount(), 3);
        QCOMPARE(grid->model()->headerData(int(PointColumn::PMode), Qt::Horizontal).toString(),
                 QStringLiteral("Режим"));
        click("BAddPoint");
        QCOMPARE(grid->model()->rowCount(), 4);
        // The new point goes to the end and becomes the current row, which the typing and the
        // "BUp" click below build on.
        QCOMPARE(grid->currentIndex().row(), 3);
        // The operator types a new current into the new point's "%I" cell.
        const QModelIndex cell = grid->model()->index(3, int(PointColumn::PPersentI));
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        // An item view makes its cell editor a child of the viewport, which is where the test can
        // find it.
        QLineEdit* editor = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("25"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits the editor from the event loop.
        QTRY_COMPARE(grid->model()->data(cell).toString(), QStringLiteral("25"));
        click("BUp");
        // The selection moves along with the point, from row 3 to row 2.
        QCOMPARE(grid->currentIndex().row(), 2);
        click("BSaveTest");
        QCOMPARE(ui_.errors, QStringList());

        // The stand's program still shows the old copy until its refresh ("Обновить данные").
        QCOMPARE(dm.ADOTestBuf().count(), 3);
        QVERIFY(dm.Refresh(false).done);
        QVERIFY(dm.ADOTest1().locate(QStringLiteral("PIndex"), key));
        QVERIFY(dm.LoadTestPoints(false, true));
        QCOMPARE(dm.ADOTestBuf().count(), 4);
        // The new point was moved up once, so it arrives at index 2 with its 25 %. The numbers
        // follow the position and start at 1, so the point at index 3 has number 4.
        QCOMPARE(dm.ADOTestBuf().rows()[2].PPersentI, 25.0);
        QCOMPARE(dm.ADOTestBuf().rows()[3].PNumPoint1, 4);
    }

    // The same program is tried against two types: a converter, for which its additional tests are
    // refused, and a meter, for which it passes.
    void aConverterProgramWithAdditionalTestsIsRefused() {
        window_->pages().setCurrentWidget(&window_->programPage());
        chooseListText(find<QListWidget>("LBTest"), QStringLiteral("Поверка"));
        QComboBox* tip = find<QComboBox>("CBTip");
        tip->setCurrentIndex(tip->findText(QStringLiteral("Дельта-П"), Qt::MatchStartsWith));
        click("BCheck");
        // A check reports its finding as a message, while the save below reports the same program
        // as an error and stores nothing.
        QCOMPARE(ui_.messages.size(), 1);
        QVERIFY(ui_.messages[0].contains(QStringLiteral("дополнительных тестов")));
        click("BSaveTest");
        QCOMPARE(ui_.errors.size(), 1);
        QVERIFY(ui_.errors[0].startsWith(QStringLiteral("Ошибка: Программа не сохранена")));

        // For a meter the same program passes, and its 5 A type colours no current cell red.
        tip->setCurrentIndex(tip->findText(QStringLiteral("Бета-3"), Qt::MatchStartsWith));
        click("BCheck");
        QCOMPARE(ui_.messages.size(), 2);
        QCOMPARE(ui_.messages[1], QStringLiteral("Программа соответствует правилам испытаний."));
        auto& table = window_->programPage().table();
        // 0.250 A is 5 % of the type's 5 A, shown with three decimals.
        QCOMPARE(table.text(0, PointColumn::PI), QStringLiteral("0.250"));
    }

    // A program exported and read back counts as new and modified until it is saved. Saved under
    // another name, it stands beside the original.
    void aProgramFileIsImportedUnsavedAndStoredOnSave() {
        window_->pages().setCurrentWidget(&window_->programPage());
        chooseListText(find<QListWidget>("LBTest"), QStringLiteral("Поверка"));
        const QString path = dir_->filePath(QStringLiteral("p.json"));
        QVERIFY(window_->programPage().exportProgram(path));
        QVERIFY(window_->programPage().importProgram(path));
        QVERIFY(window_->programPage().table().isModified());
        type("EPNameTable", QStringLiteral("Поверка 2"));
        click("BSaveTest");
        QCOMPARE(ui_.errors, QStringList());
        const qint64 a =
            scalar("select PIndex from TTest where PNameTable = 'Поверка'").toLongLong();
        const qint64 b =
            scalar("select PIndex from TTest where PNameTable = 'Поверка 2'").toLongLong();
        // A name without a row would read as key 0, so this shows that the imported program was
        // stored under a key of its own.
        QVERIFY(b != 0 && b != a);
        // Equal counts show that the import brought all the points and that the original kept its
        // own.
        QCOMPARE(scalar("select count(*) from TTestPoint where PSecIndex = ?", {b}).toInt(),
                 scalar("select count(*) from TTestPoint where PSecIndex = ?", {a}).toInt());
    }

    // An imported program whose name is taken is offered a free one; the editor refuses a name
    // another program has, whatever its case and blanks; a copy takes the next free name.
    void programNamesStayUnique() {
        window_->pages().setCurrentWidget(&window_->programPage());
        chooseListText(find<QListWidget>("LBTest"), QStringLiteral("Поверка"));
        const QString path = dir_->filePath(QStringLiteral("p.json"));
        QVERIFY(window_->programPage().exportProgram(path));
        QVERIFY(window_->programPage().importProgram(path));
        // The file carries the name "Поверка", which is taken, so the import goes into the editor
        // as "Поверка (2)" and a message tells the operator.
        QCOMPARE(find<QLineEdit>("EPNameTable")->text(), QStringLiteral("Поверка (2)"));
        QCOMPARE(ui_.messages.size(), 1);
        QVERIFY(ui_.messages[0].contains(QStringLiteral("\"Поверка (2)\"")));
        click("BSaveTest");
        QCOMPARE(ui_.errors, QStringList());
        QCOMPARE(scalar("select count(*) from TTest where PNameTable = 'Поверка (2)'").toInt(), 1);

        // Counted after the import was stored, so that the check at the end sees just the copies.
        const int programs = scalar("select count(*) from TTest").toInt();
        type("EPNameTable", QStringLiteral(" поверка "));
        click("BSaveTest");
        QCOMPARE(ui_.errors.size(), 1);
        // The error quotes the name as the other program has it, "Поверка", and not as it was
        // typed, with blanks and a small letter.
        QVERIFY2(
            ui_.errors[0].contains(QStringLiteral("Программа с названием \"Поверка\" уже есть")),
            qPrintable(ui_.errors[0]));
        // The refused rename left the stored program under its old name.
        QCOMPARE(scalar("select count(*) from TTest where PNameTable = 'Поверка (2)'").toInt(), 1);

        chooseListText(find<QListWidget>("LBTest"), QStringLiteral("Короткая"));
        click("BCopyTest");
        // The copy is now the current program, so the original is chosen again. The prefix fits
        // the copy as well, and the first match in the list is taken.
        chooseListText(find<QListWidget>("LBTest"), QStringLiteral("Короткая"));
        click("BCopyTest");
        QCOMPARE(ui_.errors.size(), 1);
        QCOMPARE(scalar("select count(*) from TTest where PNameTable in ('Короткая копия', "
                        "'Короткая копия (2)')")
                     .toInt(),
                 2);
        // Two more programs than before, so both copies were stored and the refused rename added
        // nothing.
        QCOMPARE(scalar("select count(*) from TTest").toInt(), programs + 2);
    }

    // A file with a value out of its range or of the wrong kind changes nothing in the editor
    // and stores nothing.
    void aRefusedProgramFileChangesNothing() {
        window_->pages().setCurrentWidget(&window_->programPage());
        chooseListText(find<QListWidget>("LBTest"), QStringLiteral("Короткая"));
        const QString path = dir_->filePath(QStringLiteral("p.json"));
        QVERIFY(window_->programPage().exportProgram(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray json = f.readAll();
        f.close();
        // replace changes every occurrence, so all points at 100 % become fractional. 100.5 is
        // valid JSON but not a whole number, and the error names the first such point.
        json.replace("\"voltagePercent\": 100", "\"voltagePercent\": 100.5");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json);
        f.close();
        // The counts are taken before the import, to show that neither the import nor the save
        // after it adds a row.
        const int programs = scalar("select count(*) from TTest").toInt();
        const int points = scalar("select count(*) from TTestPoint").toInt();
        QVERIFY(!window_->programPage().importProgram(path));
        QCOMPARE(ui_.errors.size(), 1);
        QVERIFY2(ui_.errors[0].contains(QStringLiteral("Точка 1: поле \"voltagePercent\"")),
                 qPrintable(ui_.errors[0]));
        // The editor still holds "Короткая" unmodified, so the values were checked before any of
        // them was put into the grid.
        QVERIFY(!window_->programPage().table().isModified());
        QCOMPARE(find<QLineEdit>("EPNameTable")->text(), QStringLiteral("Короткая"));
        // This save would write out a value that had slipped into the editor, which the queries
        // below would then find.
        click("BSaveTest");
        QCOMPARE(scalar("select count(*) from TTest").toInt(), programs);
        QCOMPARE(scalar("select count(*) from TTestPoint").toInt(), points);
        // Counts stored voltages with a fractional part: 100.5 would be one, as it differs from
        // its rounded value.
        QCOMPARE(
            scalar("select count(*) from TTestPoint where PPersentU <> round(PPersentU)").toInt(),
            0);
    }

    // The page keeps two records, each with its own button: the protocol data in TProtocol and the
    // manual mode's parameters in THand.
    void protocolDataAndManualParametersAreSaved() {
        window_->pages().setCurrentWidget(&window_->protocolPage());
        type("DBPrPoveritel", QStringLiteral("Лаборатория №2"));
        click("BSaveProtocol");
        QCOMPARE(scalar("select PrPoveritel from TProtocol").toString(),
                 QStringLiteral("Лаборатория №2"));
        type("DBVoltage", QStringLiteral("300"));
        click("BSaveHand");
        QCOMPARE(ui_.errors.size(), 1);
        // The error names the field by its label on the form, not by its column or widget name.
        QVERIFY(ui_.errors[0].contains(QStringLiteral("\"Uном, В\"")));
        type("DBVoltage", QStringLiteral("230"));
        click("BSaveHand");
        // The count stays at 1, so 230 was accepted where 300 was refused.
        QCOMPARE(ui_.errors.size(), 1);
        QCOMPARE(scalar("select PVoltage from THand").toDouble(), 230.0);
        // Both saves are in the audit trail with the changed columns; the refused one is not.
        const QList<data::AuditEntry> events =
            data::AuditTrail::Read(QSqlDatabase::database(connection_));
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].Table, QStringLiteral("TProtocol"));
        QVERIFY2(events[0].After == QStringLiteral(R"({"PrPoveritel":"Лаборатория №2"})"),
                 qPrintable(events[0].After));
        QCOMPARE(events[1].Table, QStringLiteral("THand"));
        // The voltage is written as a JSON number, without the quotes that the text value above
        // has.
        QVERIFY2(events[1].After == QStringLiteral(R"({"PVoltage":230})"),
                 qPrintable(events[1].After));
    }

    // A type is saved first, once refused and once accepted, and then three further saves run
    // through the same check in a loop.
    void eachSaveSaysSoInTheStatusLine() {
        QStatusBar* status = window_->statusBar();
        // A refused save says nothing there: the line keeps what it said before.
        const QString opening = status->currentMessage();
        click("BAdd");
        type("EPTip", QStringLiteral("Сигма-2"));
        type("EPImax", QStringLiteral("abc"));
        click("BSave");
        // This one error stays in the list to the end, so the later checks for a size of 1 mean
        // that no new error came.
        QCOMPARE(ui_.errors.size(), 1);
        QCOMPARE(status->currentMessage(), opening);
        type("EPIdentificator", QStringLiteral("С2-100-5"));
        type("EPUnom", QStringLiteral("100"));
        type("EPInom", QStringLiteral("5"));
        type("EPReductRate", QStringLiteral("1600"));
        type("EPImax", QStringLiteral("60"));
        click("BSave");
        QCOMPARE(ui_.errors.size(), 1);
        QCOMPARE(status->currentMessage(), QStringLiteral("Тип прибора «Сигма-2» сохранен"));

        // The page to open, the button to press and the line expected for each of the three saves.
        const struct {
            QWidget* page;
            const char* button;
            const char* said;
        } saves[] = {
            {&window_->programPage(), "BSaveTest", "Программа «Поверка» сохранена"},
            {&window_->protocolPage(), "BSaveProtocol", "Данные для протокола сохранены"},
            {&window_->protocolPage(), "BSaveHand", "Параметры ручного режима сохранены"},
        };
        for (const auto& save : saves) {
            window_->pages().setCurrentWidget(save.page);
            // Of these three pages the program page alone needs a choice first, because its line
            // names the program.
            if (save.page == &window_->programPage())
                chooseListText(find<QListWidget>("LBTest"), QStringLiteral("Поверка"));
            // Cleared so that the text compared below must come from this click.
            status->clearMessage();
            click(save.button);
            QCOMPARE(ui_.errors.size(), 1);
            QCOMPARE(status->currentMessage(), QString::fromUtf8(save.said));
        }
        QVERIFY(status->isVisible());
        gui::test::Screenshot::save(*window_, QStringLiteral("base-saved-status"));
    }

    // One path through the archive page in which the steps build on each other: the number typed
    // for the search stays in force through the export and the delete, which explains the counts
    // at the end.
    void archiveSearchReprintCsvAndDelete() {
        // Two tests share the number A-100 and differ in date and verdict; the third, B-200, is
        // there to be left out by the search.
        archiveTest(QStringLiteral("2026-01-10T09:00:00"), QStringLiteral("A-100"), 1);
        const qint64 newest =
            archiveTest(QStringLiteral("2026-02-10T09:00:00"), QStringLiteral("A-100"), 2);
        archiveTest(QStringLiteral("2026-02-11T09:00:00"), QStringLiteral("B-200"), 1);
        window_->pages().setCurrentWidget(&window_->archivePage());
        QAction* update = window_->findChild<QAction*>(QStringLiteral("AUpdate"));
        QVERIFY(update);
        // The tests were inserted by SQL after the window had been made, so the page has to read
        // the file again.
        update->trigger();
        QTableWidget* tests = find<QTableWidget>("GridMeasure");
        QCOMPARE(tests->rowCount(), 3);

        type("ENumber", QStringLiteral("a-1"));
        click("BFind");
        // "a-1" finds both A-100 tests: a part of the number is enough, and case is ignored.
        QCOMPARE(tests->rowCount(), 2);
        // The newest test comes first; it is the one stored with verdict 2, so its row reads "Не
        // годен".
        QCOMPARE(window_->archivePage().entries()[0].PIndex, newest);
        QCOMPARE(tests->item(0, 4)->text(), QStringLiteral("Не годен"));
        QTableWidget* places = find<QTableWidget>("GridPlaces");
        // No row was clicked: after the search the details of the first test are shown, here one
        // meter and its two points.
        QCOMPARE(places->rowCount(), 1);
        QCOMPARE(places->item(0, 2)->text(), QStringLiteral("Есть"));
        QTableWidget* results = find<QTableWidget>("GridResults");
        QCOMPARE(results->rowCount(), 2);
        // The stored 1.5 is shown with three decimals, and in red because it lies above the limit
        // of 1.
        QCOMPARE(results->item(1, 4)->text(), QStringLiteral("1.500"));
        QCOMPARE(results->item(1, 4)->background().color(), QColor(255, 124, 124));

        QComboBox* templates = find<QComboBox>("CBTemplate");
        QVERIFY(templates->findText(QStringLiteral("protocol.html")) >= 0);
        templates->setCurrentIndex(templates->findText(QStringLiteral("protocol.html")));
        const std::optional<QString> html = window_->archivePage().protocolHtml();
        QVERIFY(html);
        QVERIFY(html->contains(QStringLiteral("A-100")));
        const QString pdf = dir_->filePath(QStringLiteral("p.pdf"));
        QVERIFY(window_->archivePage().exportPdf(pdf));
        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        // A PDF file begins with this signature, so the export wrote a PDF and not an empty file.
        QVERIFY(pdfFile.read(5) == "%PDF-");
        // The reprint is in the audit trail, with where it went.
        QStringList reprints;
        for (const data::AuditEntry& e :
             data::AuditTrail::Read(QSqlDatabase::database(connection_)))
            if (e.What == data::AuditAction::Reprint)
                reprints << e.Key + ' ' + e.After;
        // One entry in all: building the HTML alone leaves none, while the PDF export leaves one
        // that names the file it went to.
        QCOMPARE(reprints.size(), 1);
        QVERIFY2(reprints[0].contains(QStringLiteral("Архив стенда")) && reprints[0].contains(pdf),
                 qPrintable(reprints[0]));

        const QString csv = dir_->filePath(QStringLiteral("r.csv"));
        QVERIFY(window_->archivePage().exportCsv(csv));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QStringList lines =
            QString::fromUtf8(csvFile.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5); // the header, two tests of two points
        QVERIFY(lines[1].contains(QStringLiteral(";A-100;")));
        QVERIFY(!csvFile.fileName().isEmpty());

        // Delete asks; "no" keeps the test.
        tests->selectRow(0);
        ui_.yes = false;
        click("BDeleteMeasure");
        QCOMPARE(scalar("select count(*) from TMeasure").toInt(), 3);
        ui_.yes = true;
        click("BDeleteMeasure");
        QCOMPARE(scalar("select count(*) from TMeasure").toInt(), 2);
        // Two tests with two points remain, so the delete took the results along with the test.
        QCOMPARE(scalar("select count(*) from TResult").toInt(), 4);
        // The file still holds two tests, but the search for "a-1" stays in force and hides B-200.
        QCOMPARE(tests->rowCount(), 1);
        QCOMPARE(ui_.errors, QStringList());
    }

    // A test judged by the guard band's rule reads "Условно годен" in light yellow and is found by
    // that verdict; one with an unfit meter beside a conditional one stays "Не годен".
    void conditionalVerdictShownAndFiltered() {
        archiveTest(QStringLiteral("2026-01-10T09:00:00"), QStringLiteral("A-100"), 1);
        const qint64 conditional =
            archiveTest(QStringLiteral("2026-01-11T09:00:00"), QStringLiteral("C-300"), 3);
        const qint64 mixed =
            archiveTest(QStringLiteral("2026-01-12T09:00:00"), QStringLiteral("D-400"), 3);
        // Gives the D-400 test a second meter with verdict 2 beside the first with verdict 3. It
        // has no result rows, as the verdicts checked here do not need them.
        exec("insert into TPositionCH (PSecIndex, PPositionCh, PNumber, PSensitivity, PSamochod, "
             "PSchDev, PSchDevS, PTotal) values (?, 2, 'D-401', 1, 2, 0, 'Не проводился', 2)",
             {mixed});
        window_->pages().setCurrentWidget(&window_->archivePage());
        window_->findChild<QAction*>(QStringLiteral("AUpdate"))->trigger();
        QTableWidget* tests = find<QTableWidget>("GridMeasure");
        QCOMPARE(tests->rowCount(), 3);
        // Newest first, row 0 is the mixed test: one unfit meter outweighs the conditional one for
        // the test as a whole.
        QCOMPARE(tests->item(0, 4)->text(), QStringLiteral("Не годен"));
        QCOMPARE(tests->item(1, 4)->text(), QStringLiteral("Условно годен"));
        QCOMPARE(tests->item(1, 4)->background().color(), QColor(255, 240, 150));
        QCOMPARE(tests->item(2, 4)->text(), QStringLiteral("Годен"));

        QComboBox* total = find<QComboBox>("CBTotal");
        total->setCurrentIndex(total->findText(QStringLiteral("Условно годен")));
        click("BFind");
        // The filter looks at the single meters: D-400 is found by its conditional meter although
        // the test reads "Не годен". A-100 has no such meter and drops out.
        QCOMPARE(tests->rowCount(), 2);
        QCOMPARE(window_->archivePage().entries()[0].PIndex, mixed);
        QCOMPARE(window_->archivePage().entries()[1].PIndex, conditional);
        tests->selectRow(1);
        QTableWidget* places = find<QTableWidget>("GridPlaces");
        // The mixed test in row 0 has two meters, so a count of 1 shows that the grid has followed
        // the selection to C-300.
        QTRY_COMPARE(places->rowCount(), 1);
        QCOMPARE(places->item(0, 5)->text(), QStringLiteral("Условно годен"));
        QCOMPARE(places->item(0, 5)->background().color(), QColor(255, 240, 150));
        QCOMPARE(ui_.errors, QStringList());
    }

    // The archive page signs the chosen test once; a delete asks for the reason, does nothing
    // without one, and with one leaves the archive's chain whole.
    void archiveSignAndDeleteWithAReason() {
        const qint64 first =
            archiveTest(QStringLiteral("2026-03-01T09:00:00"), QStringLiteral("S-1"), 1);
        const qint64 second =
            archiveTest(QStringLiteral("2026-03-02T09:00:00"), QStringLiteral("S-2"), 1);
        QSqlDatabase db = QSqlDatabase::database(connection_);
        QString error;
        // The tests came in by plain SQL and carry no seal yet; the result is the number of tests
        // sealed, here both.
        QCOMPARE(reports::ArchiveSeal::SealUnsealed(db, &error), 2);
        window_->pages().setCurrentWidget(&window_->archivePage());
        window_->findChild<QAction*>(QStringLiteral("AUpdate"))->trigger();
        QTableWidget* tests = find<QTableWidget>("GridMeasure");
        QCOMPARE(tests->rowCount(), 2);
        // Row 1 is the older test, S-1, which gets signed; row 0, S-2, is the one deleted further
        // down.
        QCOMPARE(window_->archivePage().entries()[1].PIndex, first);

        tests->selectRow(1);
        click("BSignMeasure");
        const auto signoff = reports::TestSignOff::Of(db, first);
        QVERIFY(signoff);
        // The message holds the same line that TestSignOff builds from the stored signature.
        QVERIFY(ui_.messages.last().contains(reports::TestSignOff::Line(*signoff)));
        click("BSignMeasure");
        // A second signature on the same test is refused with an error.
        QVERIFY(ui_.errors.last().contains(QStringLiteral("уже подписано")));

        tests->selectRow(0);
        // The operator gives no reason, which must end the delete with a message and keep both
        // tests.
        ui_.typed = std::nullopt;
        click("BDeleteMeasure");
        QCOMPARE(ui_.messages.last(), QStringLiteral("Без причины удаления ничего не удалено."));
        QCOMPARE(scalar("select count(*) from TMeasure").toInt(), 2);
        ui_.typed = QStringLiteral("повторная запись");
        // Selected again, so that the second try acts on S-2 whatever the first one left selected.
        tests->selectRow(0);
        click("BDeleteMeasure");
        QCOMPARE(scalar("select count(*) from TMeasure").toInt(), 1);
        // The deleted test leaves a tombstone under its old key, which holds the reason as typed.
        QCOMPARE(reports::ArchiveSeal::TombstoneOf(db, second)->why,
                 QStringLiteral("повторная запись"));
        // Run after the delete, so the check has to accept the gap left by S-2.
        QVERIFY(reports::ArchiveVerifier::Check(db, &error).intact);
        gui::test::Screenshot::save(*window_, QStringLiteral("base-archive-sign"));
    }

    // A second connection to the same file plays the other program; it writes a type and closes
    // before the window is asked to update.
    void updateShowsWhatAnotherProgramWrote() {
        QListWidget* list = find<QListWidget>("LBTip");
        const int before = list->count();
        {
            const QString side = QStringLiteral("side");
            QString error;
            QVERIFY(data::DbConnection::Open(file_, side, &error));
            QSqlQuery q(QSqlDatabase::database(side));
            QVERIFY(
                q.exec("insert into TTip (PTip, PIdentificator, PUnom, PInom, PImax, PInstrument, "
                       "PPhase, PEnergy, PClassT, PReductRate, PIdentReductRate) values "
                       "('Эта-1', 'Э1', 100, 5, 60, 1, 3, 1, 1, 1000, 1)"));
            // Releases the statement while its connection is still open.
            q.finish();
            data::DbConnection::Close(side);
        }
        // The list does not follow the file by itself; the row appears once F5 makes the window
        // read it again.
        QCOMPARE(list->count(), before);
        QTest::keyClick(window_.get(), Qt::Key_F5);
        QCOMPARE(list->count(), before + 1);
    }
};

// Creates the QApplication that the widgets need and runs the private slots as tests.
QTEST_MAIN(BaseWindowTest)
#include "basewindow_test.moc"
