// "Выбор порта": the list offered, the remembered port's selection, OK with and without a choice,
// a typed pty path that reaches the stand simulator, and a port that cannot be opened.

#include "screenshot.h"
#include "scriptedoperator.h"
#include "simulatorprocess.h"

#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/standcontroller.h"
#include "core/link/portlist.h"
#include "gui/link/tfport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace provixm;
namespace keys = provixm::data::settingkeys;

namespace {

const QString NoConnection = QStringLiteral("  Нет связи с установкой");
constexpr int kLongWaitMs = 20000;

// The program's side as the main window holds it: the operator, its settings in a temporary
// INI file and the stand controller.
struct Program {
    explicit Program(const QString& ini) : settings(ini), stand(ui, settings) {}
    testsupport::ScriptedOperator ui;
    data::SettingsAccessor settings;
    execution::StandController stand;
};

} // namespace

class PortDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString ini() const { return dir_->filePath(QStringLiteral("provixm.ini")); }

    // The list items in their order.
    static QList<QRadioButton*> items(gui::TFPort& dialog) {
        QList<QRadioButton*> found;
        for (int i = 0;; ++i) {
            auto* item = dialog.findChild<QRadioButton*>(QStringLiteral("RGPortItem%1").arg(i));
            if (!item)
                return found;
            found << item;
        }
    }
    static int checkedItem(gui::TFPort& dialog) {
        const QList<QRadioButton*> list = items(dialog);
        for (int i = 0; i < list.size(); ++i)
            if (list[i]->isChecked())
                return i;
        return -1;
    }
    static void clickOk(gui::TFPort& dialog) {
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("BitBtnOK"));
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void freshProfileWithoutListedPortsOffersTheFallbackNames() {
        Program p(ini());
        gui::TFPort dialog(p.stand, QStringList{});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Выбор порта"));
        QCOMPARE(dialog.findChild<QWidget*>(QStringLiteral("RGPort"))->property("title").toString(),
                 QStringLiteral("Доступные порты"));
        const QList<QRadioButton*> list = items(dialog);
        QCOMPARE(list.size(), 16);
        QStringList texts;
        for (QRadioButton* item : list)
            texts << item->text();
        QCOMPARE(texts, link::PortList::FallbackPorts());
        // A fresh profile takes the first port, and it is the one shown chosen.
        QCOMPARE(dialog.PortName(), list.first()->text());
        QCOMPARE(checkedItem(dialog), 0);
        QVERIFY(!p.settings.ValueExists(keys::confStend, keys::ComNo));

        // Two columns, each filled from the top before the next.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(list[1]->x(), list[0]->x());
        QVERIFY(list[1]->y() > list[0]->y());
        QVERIFY(list[8]->x() > list[0]->x());
        QCOMPARE(list[8]->y(), list[0]->y());
        gui::test::Screenshot::save(dialog, QStringLiteral("tfport"));
    }

    // The system's ports are read as the dialog opens, not when the program starts, and read
    // again at each opening: an adapter plugged in meanwhile is offered.
    void portsAreListedWhenTheDialogOpens() {
        Program p(ini());
        p.settings.WriteString(keys::confStend, keys::ComNo, QStringLiteral("ttyUSB0"));
        QStringList system{QStringLiteral("ttyS0")};
        int reads = 0;
        gui::TFPort dialog(p.stand, [&] {
            ++reads;
            return system;
        });
        QCOMPARE(reads, 0);
        QCOMPARE(dialog.PortName(), QStringLiteral("ttyUSB0"));

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(reads, 1);
        QCOMPARE(items(dialog).size(), 1);
        QCOMPARE(items(dialog)[0]->text(), QStringLiteral("ttyS0"));
        QCOMPARE(checkedItem(dialog), -1);
        dialog.hide();

        system << QStringLiteral("ttyUSB0");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(reads, 2);
        const QList<QRadioButton*> list = items(dialog);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1]->text(), QStringLiteral("ttyUSB0"));
        // The remembered port, now listed, is the one shown chosen.
        QCOMPARE(checkedItem(dialog), 1);
        QVERIFY(!dialog.findChild<QRadioButton*>(QStringLiteral("RBPortPath"))->isChecked());
        QTest::mouseClick(list[0], Qt::LeftButton);
        QCOMPARE(checkedItem(dialog), 0);
        dialog.hide();

        // A profile without a remembered port takes the first listed one: it lists at once.
        Program fresh(dir_->filePath(QStringLiteral("fresh.ini")));
        int freshReads = 0;
        gui::TFPort first(fresh.stand, [&] {
            ++freshReads;
            return QStringList{QStringLiteral("ttyACM3"), QStringLiteral("ttyS0")};
        });
        QCOMPARE(freshReads, 1);
        QCOMPARE(first.PortName(), QStringLiteral("ttyACM3"));
    }

    void rememberedPortIsSelectedByItsLastExactMatch_data() {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("checked");
        QTest::newRow("listed once") << "ttyACM0" << 2;
        QTest::newRow("listed twice: the last") << "ttyUSB0" << 3;
        QTest::newRow("case counts") << "TTYACM0" << -1;
        QTest::newRow("gone") << "ttyUSB7" << -1;
    }
    void rememberedPortIsSelectedByItsLastExactMatch() {
        QFETCH(QString, remembered);
        QFETCH(int, checked);
        Program p(ini());
        p.settings.WriteString(keys::confStend, keys::ComNo, remembered);
        gui::TFPort dialog(p.stand, {"ttyUSB0", "ttyS0", "ttyACM0", "ttyUSB0"});
        QCOMPARE(dialog.PortName(), remembered);
        QCOMPARE(checkedItem(dialog), checked);
        QVERIFY(!dialog.findChild<QRadioButton*>(QStringLiteral("RBPortPath"))->isChecked());
    }

    void okWithNothingChosenDoesNothing() {
        Program p(ini());
        p.settings.WriteString(keys::confStend, keys::ComNo, QStringLiteral("ttyUSB7"));
        gui::TFPort dialog(p.stand, {"ttyS0", "ttyS1"});
        dialog.show();
        QCOMPARE(checkedItem(dialog), -1);
        clickOk(dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(p.settings.ReadString(keys::confStend, keys::ComNo), QStringLiteral("ttyUSB7"));
        QVERIFY(p.ui.log.isEmpty());
        QVERIFY(!p.stand.Port().Connected());

        // The path choice with an empty field is no choice either.
        auto* path = dialog.findChild<QRadioButton*>(QStringLiteral("RBPortPath"));
        QTest::mouseClick(path, Qt::LeftButton);
        QVERIFY(path->isChecked());
        clickOk(dialog);
        QVERIFY(dialog.isVisible());
        QVERIFY(p.ui.log.isEmpty());
    }

    void typedPtyPathConnectsToTheStandAndIsRemembered() {
        testsupport::SimulatorProcess sim({QStringLiteral("--time-scale"), QStringLiteral("0.05")});
        QVERIFY(sim.ok());
        {
            Program p(ini());
            p.stand.Session().Time.factor = 0.05;
            gui::TFPort dialog(p.stand, {"ttyS0", "ttyS1"});
            dialog.show();
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("EPortPath"));
            QVERIFY(edit);
            QTest::keyClicks(edit, sim.path());
            QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("RBPortPath"))->isChecked());
            QCOMPARE(checkedItem(dialog), -1);

            clickOk(dialog);
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QCOMPARE(p.settings.ReadString(keys::confStend, keys::ComNo), sim.path());
            // Until the stand reports its mode, the label says there is no connection.
            QCOMPARE(p.stand.Session().Lmode.Text(), NoConnection);
            QVERIFY(p.stand.Port().Connected());
            // ">" reached the stand: it reports its mode, which enables the working modes.
            QTRY_VERIFY_WITH_TIMEOUT(p.stand.Session().AHand.Enabled(), kLongWaitMs);
            QVERIFY(p.stand.Session().Lmode.Text().startsWith(QStringLiteral("Режим: ")));
            QVERIFY2(p.ui.log.isEmpty(), qPrintable(p.ui.log.join('|')));
        }
        // The next start remembers the typed path and shows it chosen while the device is there.
        Program next(ini());
        gui::TFPort dialog(next.stand, {"ttyS0", "ttyS1"});
        QCOMPARE(dialog.PortName(), sim.path());
        QCOMPARE(checkedItem(dialog), -1);
        QVERIFY(dialog.findChild<QRadioButton*>(QStringLiteral("RBPortPath"))->isChecked());
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("EPortPath"))->text(), sim.path());
    }

    void portThatCannotBeOpenedIsReported() {
        Program p(ini());
        const QString missing = dir_->filePath(QStringLiteral("ttyMISSING"));
        gui::TFPort dialog(p.stand, {missing});
        dialog.show();
        QCOMPARE(checkedItem(dialog), 0);
        clickOk(dialog);
        // Nothing was remembered, and the dialog stays open for another choice.
        QVERIFY(!p.settings.ValueExists(keys::confStend, keys::ComNo));
        QVERIFY(dialog.isVisible());
        QCOMPARE(p.ui.messages,
                 QStringList{QStringLiteral("COM порт не доступен. Выберите другой порт")});
        QVERIFY(!p.stand.Port().Connected());
    }

    // The new port is tried first: one that cannot be opened leaves the working link to the
    // stand and the remembered port as they were, and the operator may choose again.
    void portThatCannotBeOpenedKeepsTheWorkingLink() {
        testsupport::SimulatorProcess sim({QStringLiteral("--time-scale"), QStringLiteral("0.05")});
        QVERIFY(sim.ok());
        Program p(ini());
        p.stand.Session().Time.factor = 0.05;
        p.settings.WriteString(keys::confStend, keys::ComNo, sim.path());
        const QString missing = dir_->filePath(QStringLiteral("ttyMISSING"));
        gui::TFPort dialog(p.stand, {"ttyS0", missing});
        QVERIFY(p.stand.Connect(dialog.PortName()));
        QTRY_VERIFY_WITH_TIMEOUT(p.stand.Session().AHand.Enabled(), kLongWaitMs);
        const QString mode = p.stand.Session().Lmode.Text();

        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(items(dialog)[1], Qt::LeftButton);
        QCOMPARE(checkedItem(dialog), 1);
        clickOk(dialog);
        QVERIFY(dialog.isVisible());
        QCOMPARE(p.ui.messages,
                 QStringList{QStringLiteral("COM порт не доступен. Выберите другой порт")});
        QCOMPARE(p.settings.ReadString(keys::confStend, keys::ComNo), sim.path());
        QCOMPARE(dialog.PortName(), sim.path());
        QVERIFY(p.stand.Port().Connected());
        QCOMPARE(p.stand.Port().ComNo(), sim.path());
        QCOMPARE(p.stand.Session().Lmode.Text(), mode);
        QVERIFY(p.stand.Session().AHand.Enabled());
        gui::test::Screenshot::save(dialog, QStringLiteral("tfport-refused"));
    }
};

QTEST_MAIN(PortDialogTest)
#include "portdialog_test.moc"
