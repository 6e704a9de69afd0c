// "Ввод показаний": its texts, "Далее" as the only way out, editors that empty when entered and
// the refusal of an editor left without a number.

#include "screenshot.h"
#include "scriptedoperator.h"

#include "core/session/meterreadings.h"
#include "gui/reports/tfinput.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace provixm;

// Drives the TFInput dialog with mouse and key events and checks what it shows, what it refuses
// and which readings it returns. A test builds a ReadingsRequest with the helpers, hands it to
// Prepare() before show(), types into the editors and presses the button; the last test goes
// through Ask(), which does all of this in one blocking call. The dialog's refusals are read back
// from the ScriptedOperator's messages. Tests that rely on keyboard focus first wait until the
// window is active.
class ReadingsTest : public QObject {
    Q_OBJECT

    static QLineEdit* num(QWidget& dialog, int channel) {
        // Channels count from 1 here, while Readings() and the request's arrays count from 0: the
        // editor of place 2 is "Num2", its reading is Readings()[1].
        return dialog.findChild<QLineEdit*>(QStringLiteral("Num%1").arg(channel));
    }
    static QString label(QWidget& dialog, const char* name) {
        auto* l = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label yields a text that fails the comparison readably instead of
        // dereferencing null.
        return l ? l->text() : QStringLiteral("<none>");
    }
    static void next(QWidget& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button1")),
                          Qt::LeftButton);
    }
    // Leaves Shown, Before and Places at their defaults, so a request made here alone opens with
    // empty editors and no check for growth.
    static session::ReadingsRequest make(const QString& moment, std::array<double, 3> previous) {
        session::ReadingsRequest r;
        r.Moment = moment;
        r.Tariff = session::TariffCaption("T2");
        r.Previous = previous;
        return r;
    }
    // The readings after the last test offered as those before the next one.
    static session::ReadingsRequest request(std::array<double, 3> previous) {
        session::ReadingsRequest r = make(QStringLiteral("перед началом теста"), previous);
        // Shown is what fills the editors: 1.5 appears as "1.50". Before stays unset, so readings
        // equal to the previous ones are accepted.
        r.Shown = previous;
        return r;
    }
    // The readings after a test on places 1 and 3, which read 100, 200 and 300 before it.
    static session::ReadingsRequest after() {
        session::ReadingsRequest r = make(QStringLiteral("после окончания теста"), {100, 200, 300});
        // Before and Places bring in the check for growth. Shown stays unset, so every reading has
        // to be typed.
        r.Before = r.Previous;
        r.Places = {true, false, true};
        return r;
    }
    static void typeAll(QWidget& dialog, const QStringList& values) {
        for (int c = 1; c <= 3; ++c) {
            // The click enters the editor and so empties it; the typed text then replaces an old
            // value instead of joining it.
            QTest::mouseClick(num(dialog, c), Qt::LeftButton);
            QTest::keyClicks(num(dialog, c), values[c - 1]);
        }
    }

private slots:
    void showsTheRequestWithoutAWayOutButDalee() {
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        session::ReadingsRequest first = make(QStringLiteral("перед началом теста"), {4, 5, 6});
        // Differs from the "T2" set in make(), so the caption checked below must come from the
        // request.
        first.Tariff = session::TariffCaption("T1");
        dialog.Prepare(first);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ввод показаний"));
        QCOMPARE(label(dialog, "Label1"),
                 QStringLiteral("Введите показания отсчетных устройств в кВт*ч"));
        QCOMPARE(label(dialog, "Label5"), QStringLiteral("перед началом теста"));
        QCOMPARE(label(dialog, "Label6"), QStringLiteral("Тариф:   T1"));
        QCOMPARE(label(dialog, "Label2") + label(dialog, "Label3") + label(dialog, "Label4"),
                 QStringLiteral("123"));
        // Nothing offered: the editors open empty, the first one ready to be typed into.
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(num(dialog, c)->text(), QString());
        QCOMPARE(QApplication::focusWidget(), num(dialog, 1));
        QCOMPARE(dialog.findChildren<QPushButton*>().size(), 1);
        QCOMPARE(dialog.findChild<QPushButton*>()->text(), QStringLiteral("Далее"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        gui::test::Screenshot::save(dialog, QStringLiteral("tfinput"));

        // Escape and close() are separate ways out of a QDialog, so each is tried; close() returns
        // false when the close event is refused.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
    }

    void daleeWithoutVisitingTakesTheShownReadings() {
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        dialog.Prepare(request({1.5, 20, 300.25}));
        dialog.show();
        QCOMPARE(num(dialog, 1)->text(), QStringLiteral("1.50"));
        QCOMPARE(num(dialog, 3)->text(), QStringLiteral("300.25"));
        next(dialog);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The arrays are compared exactly, which works because these values survive the editors'
        // two decimals unchanged.
        QCOMPARE(dialog.Readings(), (std::array<double, 3>{1.5, 20, 300.25}));
        QVERIFY(ui.log.isEmpty());
    }

    void anEnteredEditorEmptiesAndBlocksDaleeUntilANumberIsTyped() {
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        dialog.Prepare(request({1, 2, 3}));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::mouseClick(num(dialog, 2), Qt::LeftButton);
        QVERIFY(num(dialog, 2)->text().isEmpty());
        // Opening the dialog empties nothing: the offered value stays until its editor is entered,
        // and counts as the reading of place 1 below.
        QCOMPARE(num(dialog, 1)->text(), QStringLiteral("1.00")); // not visited

        next(dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(ui.messages, QStringList{session::InvalidReadingsText});

        // Only digits and one point within the range go in; "." whatever the desktop's locale.
        QTest::mouseClick(num(dialog, 2), Qt::LeftButton);
        // The "x" is dropped and so is the third decimal, 7, which leaves 1234.56. In the next
        // editor the integer part stops at six digits.
        QTest::keyClicks(num(dialog, 2), QStringLiteral("12x34.567"));
        QCOMPARE(num(dialog, 2)->text(), QStringLiteral("1234.56"));
        QTest::mouseClick(num(dialog, 3), Qt::LeftButton);
        QTest::keyClicks(num(dialog, 3), QStringLiteral("12345678"));
        QCOMPARE(num(dialog, 3)->text(), QStringLiteral("123456"));
        next(dialog);
        QVERIFY(!dialog.isVisible());
        // Still the one refusal from before; the accepted readings add no message.
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(dialog.Readings(), (std::array<double, 3>{1, 1234.56, 123456}));
    }

    // Enter pressed twice on a dialog that opens empty records nothing: old readings cannot pass
    // as new ones.
    void enterOnEmptyEditorsIsRefused() {
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        dialog.Prepare(after());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The focused widget is looked up anew for each press, since the first may move the focus.
        // Without an active window it would be null.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(ui.messages,
                 (QStringList{session::InvalidReadingsText, session::InvalidReadingsText}));
    }

    // After the test a place in use whose register did not grow is refused with its number; a
    // place not in use may read what it read before.
    void readingsWithoutEnergyRefused_data() {
        // Qt Test calls this slot for the rows and then runs the test of the same name once per
        // row.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("refusedPlace");
        QTest::newRow("place 1 unchanged") << QStringList{"100", "200", "301"} << 1;
        QTest::newRow("place 3 unchanged") << QStringList{"100.5", "200", "300"} << 3;
        QTest::newRow("place 3 lower") << QStringList{"100.5", "200", "299.99"} << 3;
        // Growth of 0.01, the smallest step the editors take, is enough for places 1 and 3. Place
        // 2 stays at 200 and passes; 0 stands for no refusal.
        QTest::newRow("place 2 not in use") << QStringList{"100.01", "200", "300.01"} << 0;
    }
    void readingsWithoutEnergyRefused() {
        QFETCH(QStringList, typed);
        QFETCH(int, refusedPlace);
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        dialog.Prepare(after());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        typeAll(dialog, typed);
        next(dialog);
        if (refusedPlace == 0) {
            QVERIFY(!dialog.isVisible());
            QVERIFY(ui.messages.isEmpty());
            QCOMPARE(dialog.Readings()[1], 200.0);
            return;
        }
        QVERIFY(dialog.isVisible());
        QCOMPARE(ui.messages, QStringList{session::NoEnergyText(refusedPlace)});
        // Checks the wording itself, because the comparison above takes its expected text from the
        // same function and would not notice a missing number.
        QVERIFY(ui.messages[0].startsWith(QStringLiteral("Место %1").arg(refusedPlace)));
        // The refused place's editor is emptied for the right reading.
        QVERIFY(num(dialog, refusedPlace)->text().isEmpty());
        // Typed without a click first, so the reading comes out as 400 only if the refusal left
        // the editor empty. 400 is above every reading before the test.
        QTest::keyClicks(num(dialog, refusedPlace), QStringLiteral("400"));
        next(dialog);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.Readings()[refusedPlace - 1], 400.0);
    }

    void askShowsTheDialogModallyAndReturnsTheReadings() {
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        // Queued before Ask() because that call returns only once the dialog is closed; the timer
        // fires inside its event loop.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::mouseClick(num(dialog, 1), Qt::LeftButton);
            QTest::keyClicks(num(dialog, 1), QStringLiteral("7.25"));
            next(dialog);
        });
        // 7.25 replaces the offered 4, while the editors not entered give back 5 and 6.
        QCOMPARE(dialog.Ask(request({4, 5, 6})), (std::array<double, 3>{7.25, 5, 6}));
    }
};

QTEST_MAIN(ReadingsTest)
#include "readings_test.moc"
