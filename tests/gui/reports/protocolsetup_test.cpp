// "Данные для протокола": the editors show the TProtocol row, typing reaches the file on OK only,
// over-long text cannot be typed, and a file without the row gets one.

#include "screenshot.h"
#include "scriptedoperator.h"

#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/tdm.h"
#include "gui/reports/tfprotocolsetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace provixm;

// Drives the protocol data dialog over a real database file and checks the result from two sides:
// through a second connection opened for each statement, and through the data module the dialog
// works on. Each test gets a fresh directory from init, calls openFile to create the file and the
// data module, and only then builds the dialog on that module. The tests find the editors by
// object name and fill them with key events, so the limits on typing apply as they do for an
// operator. OK is the step that moves typed values into the file, so the tests query the file
// after clicking it.
class ProtocolSetupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString file_;
    testsupport::ScriptedOperator ui_;
    // Built on ui_ and declared after it, so it is also destroyed before it.
    std::unique_ptr<data::TDM> dm_;

    // A failed QVERIFY in here returns from this helper only: the test is marked as failed, but
    // its body goes on.
    void openFile(bool withRow) {
        QString error;
        QVERIFY2(data::DbFile::Init(file_, true, &error), qPrintable(error));
        // The row is deleted before the data module exists, so the module meets a file that lacks
        // it from the start.
        if (!withRow)
            QVERIFY(exec(QStringLiteral("delete from TProtocol")).isValid());
        dm_ = std::make_unique<data::TDM>(ui_);
        QVERIFY(dm_->DataModuleCreate(file_));
    }
    // One statement on a connection of its own, as another program would see the file.
    QVariant exec(const QString& sql) {
        const QString name = QStringLiteral("side");
        QVariant result;
        {
            // The inner block ends the query and its database handle before Close: Qt expects no
            // live users of a connection that is being removed.
            QString error;
            if (!data::DbConnection::Open(file_, name, &error))
                return {};
            QSqlQuery q(QSqlDatabase::database(name, false));
            // A statement that runs but yields no row gives a valid 0, while a failed one leaves
            // the result invalid. That is how openFile can check a delete with isValid().
            if (q.exec(sql))
                result = q.next() ? q.value(0) : QVariant(0);
        }
        data::DbConnection::Close(name);
        return result;
    }
    // A missing widget gives null after a warning with its name, so the log tells which lookup
    // failed.
    template <typename W> static W* child(QWidget& dialog, const char* name) {
        auto* w = dialog.findChild<W*>(QString::fromLatin1(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }
    // Types the text key by key (Cyrillic too) over what the edit held.
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        for (const QChar c : text) {
            // The character travels as the event's text with no key code, because QTest::keyClick
            // with a char cannot carry Cyrillic. sendEvent delivers at once, so events on the
            // stack are enough.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &release);
        }
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        file_ = dir_->filePath(QStringLiteral("ProvixMDB.sqlite"));
    }
    // Runs after each test, failed ones included, and drops the data module before the next init
    // replaces dir_ and so deletes the directory holding its file.
    void cleanup() { dm_.reset(); }

    void showsTheRowUnderItsGroupsAndLabels() {
        openFile(true);
        gui::TFProtocolSetup dialog(*dm_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Данные для протокола"));
        QStringList groups;
        for (auto* g : dialog.findChildren<QGroupBox*>())
            groups << g->title();
        QCOMPARE(groups, QStringList({"Протокол", "Установка"}));
        QStringList labels;
        for (auto* l : dialog.findChildren<QLabel*>())
            labels << l->text();
        QStringList expected = {"Номер протокола",
                                "Предприятие поверитель",
                                "Поверку произвел",
                                "Номер установки",
                                "Свидетельство о поверке установки",
                                "Срок действия свидельства от",
                                "до"};
        // Both lists are sorted, so the labels may be created in another order; the group titles
        // above are compared in the order found.
        labels.sort();
        expected.sort();
        QCOMPARE(labels, expected);
        auto* autoInc = child<QCheckBox>(dialog, "DBCheckBox1");
        QCOMPARE(autoInc->text(), QStringLiteral("Автоинкремент номера протокола"));
        QVERIFY(autoInc->isChecked());
        // The values a newly created file holds before anything is typed.
        const QList<std::pair<const char*, QString>> shown = {
            {"DBEdit1", "1"},          {"DBEdit2", "Лаборатория поверки"},
            {"DBEdit3", "Поверитель"}, {"DBEdit4", "1"},
            {"DBEdit5", "0001"},       {"DBEdit6", "01.01.2025"},
            {"DBEdit7", "01.01.2026"},
        };
        for (const auto& [name, text] : shown)
            QCOMPARE(child<QLineEdit>(dialog, name)->text(), text);
        gui::test::Screenshot::save(dialog, QStringLiteral("tfprotocolsetup"));
    }

    void okPostsWhatWasTyped() {
        openFile(true);
        gui::TFProtocolSetup dialog(*dm_);
        dialog.show();
        typeInto(child<QLineEdit>(dialog, "DBEdit1"), QStringLiteral("42"));
        typeInto(child<QLineEdit>(dialog, "DBEdit3"), QStringLiteral("Петров П. П."));
        typeInto(child<QLineEdit>(dialog, "DBEdit7"), QStringLiteral("31.12.2027"));
        auto* autoInc = child<QCheckBox>(dialog, "DBCheckBox1");
        // Clicks near the left edge, where the check box has its indicator; the centre of a wide
        // box can lie beyond its text and miss. The box was checked, so AutoInc becomes 0.
        QTest::mouseClick(autoInc, Qt::LeftButton, {}, QPoint(8, autoInc->height() / 2));
        // Typed, not yet posted.
        QCOMPARE(exec(QStringLiteral("select PovProizvel from TProtocol")).toString(),
                 QStringLiteral("Поверитель"));

        QTest::mouseClick(child<QPushButton>(dialog, "BitBtnOK"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(exec(QStringLiteral("select NumProtocol from TProtocol")).toInt(), 42);
        QCOMPARE(exec(QStringLiteral("select PovProizvel from TProtocol")).toString(),
                 QStringLiteral("Петров П. П."));
        QCOMPARE(exec(QStringLiteral("select SvidTo from TProtocol")).toString(),
                 QStringLiteral("31.12.2027"));
        QCOMPARE(exec(QStringLiteral("select AutoInc from TProtocol")).toInt(), 0);
        // The existing row was changed in place, not joined by another.
        QCOMPARE(exec(QStringLiteral("select count(*) from TProtocol")).toInt(), 1);
        // The report side reads the posted row.
        QCOMPARE(dm_->protocol()->NumProtocol, 42);
        QVERIFY(ui_.log.isEmpty());
    }

    void overlongTextCannotBeTypedAndTheNumberTakesDigitsOnly() {
        openFile(true);
        gui::TFProtocolSetup dialog(*dm_);
        dialog.show();
        auto* organisation = child<QLineEdit>(dialog, "DBEdit2");
        const QString fifty(50, QChar(u'Ж'));
        // 53 characters are typed, and the last three are refused at the limit of 50.
        typeInto(organisation, fifty + QStringLiteral("ЖЖЖ"));
        QCOMPARE(organisation->text(), fifty);
        auto* number = child<QLineEdit>(dialog, "DBEdit1");
        // The letter and the comma are refused one by one while the digits around them stay:
        // "1a2,5" becomes "125".
        typeInto(number, QStringLiteral("1a2,5"));
        QCOMPARE(number->text(), QStringLiteral("125"));
        QTest::mouseClick(child<QPushButton>(dialog, "BitBtnOK"), Qt::LeftButton);
        QCOMPARE(exec(QStringLiteral("select PrPoveritel from TProtocol")).toString(), fifty);
        QCOMPARE(exec(QStringLiteral("select NumProtocol from TProtocol")).toInt(), 125);
    }

    void aFileWithoutTheRowGetsOne() {
        openFile(false);
        QVERIFY(!dm_->protocol());
        gui::TFProtocolSetup dialog(*dm_);
        dialog.show();
        // DBEdit1 is left out of the check for empty editors.
        for (const char* name : {"DBEdit2", "DBEdit3", "DBEdit4", "DBEdit5", "DBEdit6", "DBEdit7"})
            QVERIFY(child<QLineEdit>(dialog, name)->text().isEmpty());
        typeInto(child<QLineEdit>(dialog, "DBEdit4"), QStringLiteral("УП-3 №7"));
        QTest::mouseClick(child<QPushButton>(dialog, "BitBtnOK"), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(exec(QStringLiteral("select count(*) from TProtocol")).toInt(), 1);
        QCOMPARE(exec(QStringLiteral("select NumUstanovki from TProtocol")).toString(),
                 QStringLiteral("УП-3 №7"));
        const std::optional<data::ProtocolRow> row = dm_->protocol();
        QVERIFY(row);
        // Only DBEdit4 was typed into, yet the new row has number 1 and automatic increment off.
        QCOMPARE(row->NumProtocol, 1);
        QVERIFY(!row->AutoInc);

        // Shown again: the new row, and OK adds no second one.
        dialog.show();
        QCOMPARE(child<QLineEdit>(dialog, "DBEdit4")->text(), QStringLiteral("УП-3 №7"));
        QTest::mouseClick(child<QPushButton>(dialog, "BitBtnOK"), Qt::LeftButton);
        QCOMPARE(exec(QStringLiteral("select count(*) from TProtocol")).toInt(), 1);
    }
};

QTEST_MAIN(ProtocolSetupTest)
#include "protocolsetup_test.moc"
