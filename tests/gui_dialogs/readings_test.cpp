// "Ввод показаний": its texts, "Далее" as the only way out, editors that empty when entered and
// the refusal of an editor left without a number.

#include "dialogshots.h"
#include "scriptedoperator.h"

#include "reports/tfinput.h"
#include "session/meterreadings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace provixm;

// Drives the dialog from outside, finding its widgets by object name, so renaming Num1 to Num3,
// Button1 or a label in the dialog breaks these tests.
class ReadingsTest : public QObject {
    Q_OBJECT

    static QLineEdit* num(QWidget& dialog, int channel) {
        return dialog.findChild<QLineEdit*>(QStringLiteral("Num%1").arg(channel));
    }
    static QString label(QWidget& dialog, const char* name) {
        // A missing label gives a text that no check expects, so the comparison fails instead of a
        // null pointer being followed.
        auto* l = dialog.findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    static void next(QWidget& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("Button1")),
                          Qt::LeftButton);
    }
    // Only the previous readings differ between the tests that use this; moment and tariff stay
    // fixed.
    static session::ReadingsRequest request(std::array<double, 3> previous) {
        return {QStringLiteral("после окончания теста"), session::TariffCaption("T2"), previous};
    }

private slots:
    void showsTheRequestWithoutAWayOutButDalee() {
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        dialog.Prepare(
            {QStringLiteral("перед началом теста"), session::TariffCaption("T1"), {0, 0, 0}});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ввод показаний"));
        QCOMPARE(label(dialog, "Label1"),
                 QStringLiteral("Введите показания отсчетных устройств в кВт*ч"));
        QCOMPARE(label(dialog, "Label5"), QStringLiteral("перед началом теста"));
        QCOMPARE(label(dialog, "Label6"), QStringLiteral("Тариф:   T1"));
        // The three labels are joined so that one comparison checks both their texts and their
        // order.
        QCOMPARE(label(dialog, "Label2") + label(dialog, "Label3") + label(dialog, "Label4"),
                 QStringLiteral("123"));
        for (int c = 1; c <= 3; ++c)
            QCOMPARE(num(dialog, c)->text(), QStringLiteral("0.00"));
        // With exactly one push button, the search without a name on the next line cannot find
        // another.
        QCOMPARE(dialog.findChildren<QPushButton*>().size(), 1);
        QCOMPARE(dialog.findChild<QPushButton*>()->text(), QStringLiteral("Далее"));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        gui::test::SaveShot(dialog, QStringLiteral("tfinput"));

        // A plain QDialog is rejected by Escape, so staying visible shows that the dialog
        // overrides this. close() returns false when the widget refuses the close event.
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
        QCOMPARE(dialog.Readings(), (std::array<double, 3>{1.5, 20, 300.25}));
        // An empty log means that the shown values were accepted without any message to the
        // operator.
        QVERIFY(ui.log.isEmpty());
    }

    void anEnteredEditorEmptiesAndBlocksDaleeUntilANumberIsTyped() {
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        dialog.Prepare(request({1, 2, 3}));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The click moves the focus into the editor, which is what empties it; this is why the
        // window has to be active first.
        QTest::mouseClick(num(dialog, 2), Qt::LeftButton);
        QVERIFY(num(dialog, 2)->text().isEmpty());
        QCOMPARE(num(dialog, 1)->text(), QStringLiteral("1.00")); // not visited

        next(dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(ui.messages, QStringList{session::InvalidReadingsText});

        // Only digits and one point within the range go in; "." whatever the desktop's locale.
        QTest::mouseClick(num(dialog, 2), Qt::LeftButton);
        // The "x" and the third decimal are refused key by key: "12x34.567" leaves 1234.56.
        QTest::keyClicks(num(dialog, 2), QStringLiteral("12x34.567"));
        QCOMPARE(num(dialog, 2)->text(), QStringLiteral("1234.56"));
        QTest::mouseClick(num(dialog, 3), Qt::LeftButton);
        // Input stops at six digits before the point, so the 7 and the 8 are not taken.
        QTest::keyClicks(num(dialog, 3), QStringLiteral("12345678"));
        QCOMPARE(num(dialog, 3)->text(), QStringLiteral("123456"));
        next(dialog);
        QVERIFY(!dialog.isVisible());
        // Still the one message from the refusal above; the second press added none.
        QCOMPARE(ui.messages.size(), 1);
        // Channel 1 was never entered and keeps the 1 from the request.
        QCOMPARE(dialog.Readings(), (std::array<double, 3>{1, 1234.56, 123456}));
    }

    void askShowsTheDialogModallyAndReturnsTheReadings() {
        testsupport::ScriptedOperator ui;
        gui::TFInput dialog(ui);
        // Ask does not return until the dialog is finished, so the operator's steps are queued
        // beforehand and run inside its event loop.
        QTimer::singleShot(0, &dialog, [&dialog] {
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            QTest::mouseClick(num(dialog, 1), Qt::LeftButton);
            QTest::keyClicks(num(dialog, 1), QStringLiteral("7.25"));
            next(dialog);
        });
        // Only channel 1 was retyped; 5 and 6 come back from the request.
        QCOMPARE(dialog.Ask(request({4, 5, 6})), (std::array<double, 3>{7.25, 5, 6}));
    }
};

QTEST_MAIN(ReadingsTest)
#include "readings_test.moc"
