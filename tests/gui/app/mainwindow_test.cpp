// The main window as the operator meets it: start-up, the stand's mode report, the
// configuration panel, the working-mode actions, one instance, settings across a restart.
#include "core/data/accounts.h"
#include "gui/app/logindialog.h"
#include "gui/app/singleinstance.h"
#include "guifixture.h"
#include "screenshot.h"
#include "simulatorprocess.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSysInfo>
#include <QTimer>
#include <QToolButton>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;
using testsupport::SimulatorProcess;

namespace {

// The two spaces on either side belong to the caption, and QCOMPARE matches them exactly.
const QString kNoConnection = QStringLiteral("  Нет связи с установкой  ");

// Finds the menu by its title, ampersand included, so a change of the mnemonic has to be repeated
// here. Gives null when no title matches.
QMenu* checkMenu(TFMain* main) {
    for (QAction* a : main->menuBar()->actions())
        if (a->text() == QStringLiteral("&Проверка"))
            return a->menu();
    return nullptr;
}

// Looks the action up by object name at any depth below the window; null when there is none of
// that name.
QAction* actionNamed(TFMain* main, const char* name) {
    return main->findChild<QAction*>(QLatin1String(name));
}

// The Base role is the background of an input field, which warmupCurrentColouring compares with
// the expected colours.
QColor base(QWidget* w) {
    return w->palette().color(QPalette::Base);
}

// The operator clicks the box itself, at the left end of the check box.
void clickBox(QCheckBox* box) {
    // Without a position mouseClick aims at the middle of the widget, which in a wide check box
    // may lie beyond the part that reacts. Eight pixels from the left, at half height, hits the
    // indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// The small check box of a place, where the list's style draws it.
QRect placeBoxRect(QListWidget* list, int row) {
    // Asks the style for the rectangle instead of assuming one, so the tests do not depend on a
    // theme's margins. The check indicator feature must be set for the style to reserve room for
    // the box, and text and font take part in the layout. The result is in viewport coordinates,
    // so clicks must go to the viewport.
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualItemRect(list->item(row));
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = list->item(row)->text();
    option.font = list->font();
    return list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
}

} // namespace

// The tests share no members: those that need a window build their own GuiFixture, with its own
// settings and database file. Start(false) creates the application without showing it, which
// leaves room to replace the port name or look at the panel before Show() tries to connect.
// Start() goes on to show it. Message boxes are collected in f.boxes, so an exact comparison of
// that list also proves that no other box appeared.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void freshProfileStartsEmptyAndWorksWithoutStand();
    void databaseThatCannotBeOpenedEndsTheStart();
    void accountsAskForALoginAndGuardTheProtocolData();
    void databaseUnfitForTheArchiveIsNamedAtStart_data();
    void databaseUnfitForTheArchiveIsNamedAtStart();
    void standReportEnablesModesAndShowsItsCaption_data();
    void standReportEnablesModesAndShowsItsCaption();
    void trafficLogWrittenOnlyWhileShown();
    void modeActionsCheckPlacesAndTypeThenSetUp();
    void databaseEditorMissingIsNamed();
    void secondInstanceRefusedWhileFirstStaysConnected();
    void staleLockOfACrashedProgramIsTakenOver();
    void settingsSurviveARestart();
    void refreshAfterAnotherConnectionDeletedTheProgram();
    void warmupCurrentColouring();
    void backspaceAndDeleteLeaveTheMeterType();
    void placeTicksOncePerClickOnItsBoxOrLabelAndBySpace();
    void commaDecimalDesktopStillShowsAndSendsPoint();
    void closingNormalisesWarmupAndStoresPanel();
};

// The panel is checked twice: before Show(), for the empty defaults, and after it, for what a
// failed connection leaves usable.
void MainWindowTest::freshProfileStartsEmptyAndWorksWithoutStand() {
    GuiFixture f;
    QVERIFY(f.Start(false));
    // Must be set before Show(), which is when the port is opened. The path does not exist, so the
    // connection is sure to fail on any machine.
    f.Main()->SetPortName([] { return QStringLiteral("/nonexistent/provixm-port"); });
    TFMain* main = f.Main();
    QCOMPARE(main->windowTitle(), QStringLiteral("ProvixM"));
    // Resizable, its minimum taken from the panel's layout.
    QVERIFY(main->minimumSize() != main->maximumSize());
    QCOMPARE(f.Find<QComboBox>("DBTipF")->currentText(), QString());
    QCOMPARE(f.Find<QComboBox>("DBLTest")->currentText(), QString());
    auto* places = f.Find<QListWidget>("CBUseCh");
    QCOMPARE(places->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(places->item(i)->text(), QStringLiteral("Место %1").arg(i + 1));
        QCOMPARE(places->item(i)->checkState(), Qt::Unchecked);
    }
    // The seconds field follows this check box: unticked, it is disabled but still holds its
    // default of 1.
    QVERIFY(!f.Find<QCheckBox>("EHTipCH")->isChecked());
    QVERIFY(!f.Find<QSpinBox>("EHCountSec")->isEnabled());
    QCOMPARE(f.Find<QSpinBox>("EHCountSec")->value(), 1);
    QVERIFY(!f.Find<QWidget>("GroupBox1")->isEnabled());
    QVERIFY(!f.Find<QWidget>("Memo1")->isVisible());

    f.app->Show();
    QVERIFY(f.WaitShown());
    // The design size where the screen has room.
    QCOMPARE(main->centralWidget()->size(), QSize(863, 526));
    QVERIFY(main->screen()->availableGeometry().contains(main->frameGeometry()));
    QVERIFY(!f.connected);
    // Compared as a whole list: the unavailable port is the only complaint, so a fresh database
    // and empty settings raise none.
    QCOMPARE(f.boxes.Texts(),
             QStringList{QStringLiteral("COM порт не доступен. Выберите другой порт")});
    // Without a stand the modes stay closed; the database and settings still work.
    for (const char* name : {"AHand", "AAutoRegul", "AAutoMistake"})
        QVERIFY2(!actionNamed(main, name)->isEnabled(), name);
    QVERIFY(!checkMenu(main)->menuAction()->isEnabled());
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
        auto* button = f.Find<QToolButton>(name);
        QVERIFY2(!button->isEnabled(), name);
        QCOMPARE(button->size(), QSize(50, 50));
    }
    QVERIFY(actionNamed(main, "ABase")->isEnabled());
    QVERIFY(actionNamed(main, "ARefr")->isEnabled());
    QCOMPARE(actionNamed(main, "ARefr")->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(actionNamed(main, "AHand")->toolTip(), QStringLiteral("Режим ручной проверки"));
    QCOMPARE(f.Find<QLabel>("Lmode")->text(), kNoConnection);
    QVERIFY(f.Find<QLabel>("Lmode")->width() >= 195);
    // Set on the session and read back from the label, which shows that the window follows the
    // session's error text without a further call.
    f.C().Session().PError.SetText(QStringLiteral("  Err8 - Нет сигнала от поверяемого счетчика"));
    QCOMPARE(f.Find<QLabel>("PErrorText")->text(),
             QStringLiteral("  Err8 - Нет сигнала от поверяемого счетчика"));
    QCOMPARE(f.Find<QWidget>("PError")->height(), 22);
    QCOMPARE(f.Find<QWidget>("PMenu")->height(), 52);
    // Choosing a type needs only the database, so it works without a stand. The voltage is shown
    // with one decimal even when it is whole.
    QVERIFY(f.Pick("DBTipF", QStringLiteral("Альфа-1")));
    QCOMPARE(f.Find<QLineEdit>("DBUnom")->text(), QStringLiteral("100.0"));
}

// Builds ProvixmApp by hand instead of calling f.Start, because the options must point to a
// database of its own choosing. The settings object is declared before the application and so
// outlives it.
void MainWindowTest::databaseThatCannotBeOpenedEndsTheStart() {
    GuiFixture f;
    auto settings = std::make_unique<data::SettingsAccessor>(f.Ini());
    ProvixmApp::Options options;
    // The folder "missing" is never created, so SQLite cannot make a new file there either and
    // opening has to fail.
    options.databaseFile = f.dir.filePath(QStringLiteral("missing/ProvixMDB.sqlite"));
    options.settings = settings.get();
    ProvixmApp app(options);
    // A failed Create must leave no main window behind and report the reason once, in a critical
    // box.
    QVERIFY(!app.Create());
    QVERIFY(app.MainWindow() == nullptr);
    QCOMPARE(f.boxes.boxes.size(), size_t(1));
    QVERIFY(f.boxes.boxes[0].text.startsWith(QStringLiteral("You have lost data due to ")));
    QCOMPARE(f.boxes.boxes[0].icon, int(QMessageBox::Critical));
}

// Once the file holds an account, the program opens only after "Вход", shows the user in its
// status line, and an operator may not edit the protocol data.
void MainWindowTest::accountsAskForALoginAndGuardTheProtocolData() {
    GuiFixture f;
    {
        // The inner block ends the life of the handle before removeDatabase; Qt warns that a
        // connection is still in use while a handle to it exists. The account has to be in the
        // file before Start, which decides whether to ask for a login.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "accounts");
        db.setDatabaseName(f.Db());
        QVERIFY(db.open());
        QString error;
        QVERIFY(data::Accounts::Add(db, "kozlov", data::Role::Operator, "Пуск-7", "—", &error));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("accounts"));
    // The operator types the name and the password as soon as the dialog shows.
    bool typed = false;
    // Start blocks inside the modal login dialog, so nothing after it could do the typing. The
    // timer fires in the dialog's own event loop, looks every 20 ms for a LoginDialog as the
    // active modal widget, and fills it in.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&typed] {
        auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
        if (!dialog || typed)
            return;
        // Set before the click, so that a later tick does not fill in the dialog a second time.
        typed = true;
        // The text is inserted directly because the Cyrillic password cannot be typed as key
        // codes.
        dialog->findChild<QLineEdit*>(QStringLiteral("EUser"))->insert(QStringLiteral("kozlov"));
        dialog->findChild<QLineEdit*>(QStringLiteral("EPassword"))
            ->insert(QStringLiteral("Пуск-7"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BLogin")),
                          Qt::LeftButton);
    });
    timer.start();
    QVERIFY(f.Start(false));
    timer.stop();
    // Proves that the dialog really came up; without it a start that skipped the login would go
    // unnoticed here.
    QVERIFY(typed);
    QCOMPARE(f.Find<QLabel>("LUser")->text(), QStringLiteral("Пользователь: kozlov (оператор)"));
    f.Main()->SetPortName([] { return QStringLiteral("/nonexistent/provixm-port"); });
    f.app->Show();
    QVERIFY(f.WaitShown());
    gui::test::Screenshot::save(*f.Main(), QStringLiteral("main-user"));
    // The action itself stays available to an operator; the role is checked when it is triggered.
    // The list is searched, not compared, because the missing port has already added its own
    // message.
    actionNamed(f.Main(), "N2")->trigger();
    QVERIFY(f.boxes.Texts().contains(QStringLiteral("Недостаточно прав: нужна роль «поверитель»")));
}

// An empty damage string stands for taking away write permission; any other is SQL run on the
// file. The second row needs an SQLite that knows DROP COLUMN.
void MainWindowTest::databaseUnfitForTheArchiveIsNamedAtStart_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << QString()
                                    << QStringLiteral("read-only; the archive could "
                                                      "not be written");
    QTest::newRow("archive column missing")
        << QStringLiteral("ALTER TABLE TPositionCH DROP COLUMN PTotal")
        << QStringLiteral("missing column TPositionCH.PTotal");
}

// The program still starts so the operator can look at the data, but is told at once, with the
// runner's reason, that a finished test could not be archived.
void MainWindowTest::databaseUnfitForTheArchiveIsNamedAtStart() {
    QFETCH(QString, damage);
    QFETCH(QString, reason);
    GuiFixture f;
    // The file is spoiled before Start, since the check belongs to the start. The read-only case
    // relies on the tests running as an ordinary user, because root is not held back by permission
    // bits.
    if (damage.isEmpty()) {
        QVERIFY(QFile::setPermissions(f.Db(), QFile::ReadOwner | QFile::ReadGroup));
    } else {
        {
            // Handle and query live in this block only, so both are gone when removeDatabase is
            // called below.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "damage");
            db.setDatabaseName(f.Db());
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(damage));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    }
    QVERIFY(f.Start(false));
    f.Main()->SetPortName([] { return QStringLiteral("/nonexistent/provixm-port"); });
    f.app->Show();
    QVERIFY(f.WaitShown());
    // The database warning comes first, so it is box 0; the other box is the one for the port that
    // does not exist.
    QCOMPARE(f.boxes.boxes.size(), size_t(2));
    const BoxCloser::Box& box = f.boxes.boxes[0];
    QCOMPARE(box.caption, QStringLiteral("Предупреждение"));
    QCOMPARE(box.icon, int(QMessageBox::Warning));
    QVERIFY2(
        box.text.startsWith(
            QStringLiteral("База данных %1 не годится: ").arg(QDir::toNativeSeparators(f.Db()))),
        qPrintable(box.text));
    // The beginning, the reason and the end are checked separately, so wording between them may
    // vary without breaking the test.
    QVERIFY2(box.text.contains(reason), qPrintable(box.text));
    QVERIFY(box.text.endsWith(QStringLiteral("Данные можно просматривать, но результаты "
                                             "испытаний не будут сохранены в архив.")));
    // The data can still be looked at.
    QVERIFY(f.Pick("DBTipF", QStringLiteral("Альфа-1")));
    QCOMPARE(f.Find<QLineEdit>("DBUnom")->text(), QStringLiteral("100.0"));
    QFile::setPermissions(f.Db(), QFile::ReadOwner | QFile::WriteOwner);
}

// Each row gives the mode byte the simulator reports, the exact caption with its two trailing
// spaces, and whether DBFictive must be enabled. That is so for bytes 6 and 3, and not for 7, 4
// and 5, so it does not simply follow the number of wires.
void MainWindowTest::standReportEnablesModesAndShowsItsCaption_data() {
    QTest::addColumn<QString>("modeByte");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("fictive");
    QTest::newRow("active three-wire") << "6"
                                       << "Режим: Активный - 3х. проводный  " << true;
    QTest::newRow("active four-wire") << "7"
                                      << "Режим: Активный - 4х. проводный  " << false;
    QTest::newRow("reactive three-wire") << "4"
                                         << "Режим: Реактивный - 3х. проводный  " << false;
    QTest::newRow("reactive four-wire") << "5"
                                        << "Режим: Реактивный - 4х. проводный  " << false;
    QTest::newRow("new reactive") << "3"
                                  << "Режим: Новый реактивный - 3х. проводный  " << true;
}

void MainWindowTest::standReportEnablesModesAndShowsItsCaption() {
    QFETCH(QString, modeByte);
    QFETCH(QString, caption);
    QFETCH(bool, fictive);
    // The simulator runs as a separate process. Its path goes into the settings as the port name
    // before Start, so the program opens it as it would a real port.
    SimulatorProcess sim({QStringLiteral("--mode-byte"), modeByte});
    QVERIFY(sim.ok());
    GuiFixture f;
    f.Store(QStringLiteral("confStend/ComNo"), sim.path());
    QVERIFY(f.Start(false));
    TFMain* main = f.Main();
    // The stand is already there, but the modes stay closed until the window has been shown and
    // the report has come in.
    QVERIFY(!actionNamed(main, "AAutoMistake")->isEnabled());
    f.app->Show();
    QVERIFY(f.WaitShown());
    QVERIFY(f.connected);
    // The report arrives over the link some time after Show(), so the caption is polled for up to
    // 10 seconds. Once it is there the enabled states are checked without waiting, which requires
    // that they change together with it.
    QTRY_COMPARE_WITH_TIMEOUT(f.Find<QLabel>("Lmode")->text(), caption, 10000);
    for (const char* name : {"AHand", "AAutoRegul", "AAutoMistake"})
        QVERIFY2(actionNamed(main, name)->isEnabled(), name);
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"})
        QVERIFY2(f.Find<QToolButton>(name)->isEnabled(), name);
    QVERIFY(checkMenu(main)->menuAction()->isEnabled());
    QCOMPARE(f.C().Session().DBFictive.Enabled(), fictive);
    // No box at all: neither the port nor the database gave cause for a complaint.
    QVERIFY(f.boxes.boxes.empty());
}

// Sends the same command twice, once with the log shown and once with it hidden, and compares the
// text after each.
void MainWindowTest::trafficLogWrittenOnlyWhileShown() {
    SimulatorProcess sim({QStringLiteral("--mode-byte"), QStringLiteral("7")});
    QVERIFY(sim.ok());
    GuiFixture f;
    f.Store(QStringLiteral("confStend/ComNo"), sim.path());
    QVERIFY(f.Start());
    QVERIFY(f.WaitShown());
    // Waits for the start-up report to be handled, so that it is not counted among the replies
    // below.
    QTRY_VERIFY(actionNamed(f.Main(), "AHand")->isEnabled());
    auto* memo = f.Find<QPlainTextEdit>("Memo1");
    // The link has already carried the mode report, yet nothing was logged, because the log is
    // hidden after start.
    QVERIFY(memo->toPlainText().isEmpty());

    f.Main()->SetMemoVisible(true);
    // The spy is created before the command is sent, so no reply can slip past the count.
    QSignalSpy messages(&f.C().Link(), &link::StandLink::messageReceived);
    f.C().Link().Transmit(">");
    // The mode report, then the display line of the stand's first screen.
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, 10000);
    const QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
    // One line for the command sent and one for each of the two replies. The second line ends in
    // 7, the mode byte handed to the simulator.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("--------  >  ---  "));
    QCOMPARE(lines[1], QStringLiteral("12-7"));
    QVERIFY2(lines[2].startsWith(QStringLiteral("1-")), qPrintable(lines[2]));

    // Toggling from the shown state hides the log; its text must stay.
    f.Main()->ToggleMemo();
    QVERIFY(!memo->isVisible());
    // Cleared so that the count of 2 below means two new replies.
    messages.clear();
    f.C().Link().Transmit(">");
    // The replies must have arrived before the text is compared; otherwise an unchanged log would
    // prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, 10000);
    QCOMPARE(memo->toPlainText().split(QLatin1Char('\n')), lines);
}

// The checks come in a fixed order, places first and meter type second, and a refusal at either
// one must leave the working mode at None and request no window.
void MainWindowTest::modeActionsCheckPlacesAndTypeThenSetUp() {
    SimulatorProcess sim({QStringLiteral("--mode-byte"), QStringLiteral("7")});
    QVERIFY(sim.ok());
    GuiFixture f;
    f.Store(QStringLiteral("confStend/ComNo"), sim.path());
    QVERIFY(f.Start());
    QTRY_VERIFY_WITH_TIMEOUT(actionNamed(f.Main(), "AHand")->isEnabled(), 10000);
    QSignalSpy requested(f.Main(), &TFMain::testWindowRequested);

    actionNamed(f.Main(), "AAutoMistake")->trigger();
    QCOMPARE(f.boxes.Texts(), QStringList{QStringLiteral("Нет выбранных каналов!")});
    QCOMPARE(f.boxes.boxes[0].caption, QStringLiteral("Korvant ProvixM v2.60"));
    // Row 1 is the second place, which is why ChannelInUse is expected below as false, true,
    // false.
    f.Find<QListWidget>("CBUseCh")->item(1)->setCheckState(Qt::Checked);
    actionNamed(f.Main(), "AAutoMistake")->trigger();
    // The box list keeps growing, so the second refusal is at index 1. value() gives an empty
    // string instead of failing if it is not there.
    QCOMPARE(f.boxes.Texts().value(1), QStringLiteral("Необходимо выбрать тип счетчика!"));
    QCOMPARE(requested.count(), 0);
    QCOMPARE(f.C().Session().WorkingMode(), session::WorkingMode::None);

    QVERIFY(f.Pick("DBTipF", QStringLiteral("Бета-3")));
    QVERIFY(f.Pick("DBLTest", QStringLiteral("Короткая")));
    // The tool button leads to the same mode as the action AAutoMistake, now with a place, a type
    // and a program chosen.
    f.Find<QToolButton>("SpeedButton3")->click();
    QCOMPARE(requested.count(), 1);
    // The first argument of the first signal emitted; the session must already be in the mode that
    // the signal names.
    QCOMPARE(requested[0][0].value<session::WorkingMode>(), session::WorkingMode::AutoVerification);
    QCOMPARE(f.C().Session().WorkingMode(), session::WorkingMode::AutoVerification);
    QCOMPARE(f.C().Session().Stend.ChannelInUse, (std::array<bool, 3>{false, true, false}));
    QCOMPARE(f.C().Session().Stend.TypeName, QStringLiteral("Бета-3"));

    // Manual mode begins with the type's nominal voltage and current.
    f.Find<QToolButton>("SpeedButton1")->click();
    QCOMPARE(requested.count(), 2);
    QCOMPARE(f.C().Session().WorkingMode(), session::WorkingMode::Manual);
    // The nominal voltage of "Бета-3", 57.7, taken over into the manual mode data.
    QCOMPARE(f.C().Data().hand()->PVoltage, 57.7);
    // Still the two refusals from the beginning, so neither of the successful starts raised a
    // message.
    QCOMPARE(f.boxes.boxes.size(), size_t(2));
}

// The path is computed from the test program's own folder, where no editor is installed, so the
// action has to name the full path it looked for. It works without the window being shown.
void MainWindowTest::databaseEditorMissingIsNamed() {
    GuiFixture f;
    QVERIFY(f.Start(false));
    actionNamed(f.Main(), "ABase")->trigger();
    const QString path =
        execution::MainWindowLifecycle::DatabaseEditorPath(QCoreApplication::applicationDirPath());
    QCOMPARE(f.boxes.Texts(), QStringList{QStringLiteral("Не найден файл ") + path});
    QCOMPARE(f.boxes.boxes[0].icon, int(QMessageBox::Critical));
}

void MainWindowTest::secondInstanceRefusedWhileFirstStaysConnected() {
    // A temporary folder for the lock keeps the test apart from a copy of the program that may be
    // running on the same machine.
    QTemporaryDir locks;
    SingleInstance first(locks.path());
    QVERIFY(first.TryLock());
    SimulatorProcess sim({QStringLiteral("--mode-byte"), QStringLiteral("5")});
    QVERIFY(sim.ok());
    GuiFixture f;
    f.Store(QStringLiteral("confStend/ComNo"), sim.path());
    QVERIFY(f.Start());
    QTRY_VERIFY_WITH_TIMEOUT(actionNamed(f.Main(), "AHand")->isEnabled(), 10000);

    SingleInstance second(locks.path());
    // The lock belongs to the object that took it, so a second object is refused even inside the
    // same process.
    QVERIFY(!second.TryLock());
    // Shows only the message; the refusal itself was the result of TryLock. The fixture's box
    // closer records it and lets the test go on.
    SingleInstance::ShowRefusal();
    QCOMPARE(f.boxes.boxes.size(), size_t(1));
    const BoxCloser::Box& box = f.boxes.boxes[0];
    QCOMPARE(box.text, QStringLiteral("Запуск второй копии программы недопустим."));
    QCOMPARE(box.caption, QStringLiteral("Программа управления установкой ProvixМ"));
    // The last letter looks like the Latin "M" of the window title but is U+041C, so it is
    // compared by code point.
    QCOMPARE(box.caption.back(), QChar(0x041C)); // the Cyrillic "М"
    QCOMPARE(box.icon, int(QMessageBox::Critical));
    QVERIFY(box.onTop);

    // The first program still talks to its stand.
    QVERIFY(f.C().Port().Connected());
    // The caption is already set from the start-up, so only a new report, counted from here, shows
    // that the link is still alive.
    QSignalSpy modes(&f.C().Link(), &link::StandLink::standModeReceived);
    f.C().Link().Transmit(">");
    QVERIFY(modes.wait(10000));
    QCOMPARE(f.Find<QLabel>("Lmode")->text(),
             QStringLiteral("Режим: Реактивный - 4х. проводный  "));
    // The holder may ask again and still gets true, and the refused attempt has not taken the lock
    // from it.
    QVERIFY(first.TryLock());
}

void MainWindowTest::staleLockOfACrashedProgramIsTakenOver() {
    QTemporaryDir locks;
    // This object serves only to learn the path; it is gone before the stale file is written and
    // never takes the lock.
    const QString path = SingleInstance(locks.path()).LockPath();
    // A lock left by a process that has ended without removing it.
    QProcess gone;
    // The shell prints its own process number and ends. After waitForFinished that number belongs
    // to a process that no longer runs.
    gone.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
    QVERIFY(gone.waitForFinished(5000));
    const qint64 pid = gone.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(pid > 0);
    QFile stale(path);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    // Laid out as QLockFile writes it: process number, application name, host name. The host must
    // be this machine, because only here can the process number be checked and found dead.
    stale.write(
        QStringLiteral("%1\nprovixm\n%2\n").arg(pid).arg(QSysInfo::machineHostName()).toUtf8());
    stale.close();
    SingleInstance next(locks.path());
    // Taking over must leave a real lock behind, so the next object is refused again.
    QVERIFY(next.TryLock());
    SingleInstance another(locks.path());
    QVERIFY(!another.TryLock());
}

// Each way of ticking is checked on the list item and on the window's own array, so the two cannot
// drift apart unnoticed. A click handled twice would leave the tick as it was and fail the first
// comparison.
void MainWindowTest::placeTicksOncePerClickOnItsBoxOrLabelAndBySpace() {
    GuiFixture f;
    QVERIFY(f.Start(false));
    f.Main()->SetPortName([] { return QStringLiteral("/nonexistent/provixm-port"); });
    f.app->Show();
    QVERIFY(f.WaitShown());
    QVERIFY(f.Pick("DBTipF", QStringLiteral("Альфа-1")));
    auto* places = f.Find<QListWidget>("CBUseCh");
    QVERIFY(places->isVisible());
    // A reference to the live array, so the later checks see each change without asking for it
    // again.
    const std::array<bool, 3>& inUse = f.C().Window().CBUseCh();
    // An item view receives its mouse events on the viewport, and the rectangles below are in the
    // viewport's coordinates.
    QWidget* surface = places->viewport();

    // The small box itself.
    const QRect box = placeBoxRect(places, 0);
    QVERIFY(places->visualItemRect(places->item(0)).contains(box));
    QTest::mouseClick(surface, Qt::LeftButton, {}, box.center());
    QCOMPARE(places->item(0)->checkState(), Qt::Checked);
    QVERIFY(inUse[0]);
    // A second click on the same spot must untick, again exactly once.
    QTest::mouseClick(surface, Qt::LeftButton, {}, box.center());
    QCOMPARE(places->item(0)->checkState(), Qt::Unchecked);
    QVERIFY(!inUse[0]);

    // The label "Место 2", right of the box.
    const QRect item = places->visualItemRect(places->item(1));
    // Twenty pixels past the right edge of the box, at the middle of the row; the next check makes
    // sure the point is still inside the item.
    const QPoint label(placeBoxRect(places, 1).right() + 20, item.center().y());
    QVERIFY(item.contains(label));
    QTest::mouseClick(surface, Qt::LeftButton, {}, label);
    QCOMPARE(places->item(1)->checkState(), Qt::Checked);
    QVERIFY(inUse[1]);

    // The keyboard: tab into the list, arrows to "Место 3", the space bar.
    places->setFocus(Qt::TabFocusReason);
    // Starting from row 0, two presses of the right arrow lead to row 2, because the places lie
    // side by side.
    places->setCurrentRow(0);
    QTest::keyClick(places, Qt::Key_Right);
    QTest::keyClick(places, Qt::Key_Right);
    QCOMPARE(places->currentRow(), 2);
    QTest::keyClick(places, Qt::Key_Space);
    QCOMPARE(places->item(2)->checkState(), Qt::Checked);
    QVERIFY(inUse[2]);
    QTest::keyClick(places, Qt::Key_Space);
    // The last look covers all three places: the space bar changed only the current one, and place
    // 2 keeps the tick from its label.
    QCOMPARE(places->item(2)->checkState(), Qt::Unchecked);
    QCOMPARE(places->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(places->item(1)->checkState(), Qt::Checked);
}

// Starts the program twice on one fixture, so the second start reads the settings file and
// database that the first one left.
void MainWindowTest::settingsSurviveARestart() {
    SimulatorProcess sim({QStringLiteral("--mode-byte"), QStringLiteral("7")});
    QVERIFY(sim.ok());
    GuiFixture f;
    f.Store(QStringLiteral("confStend/ComNo"), sim.path());
    QVERIFY(f.Start());
    QVERIFY(f.WaitShown());
    // "Дельта-П" is a converter, which is what hides the list of places and its label.
    QVERIFY(f.Pick("DBTipF", QStringLiteral("Дельта-П")));
    QVERIFY(f.Pick("DBLTest", QStringLiteral("Регулировка")));
    // A converter hides the places but keeps them.
    QVERIFY(!f.Find<QListWidget>("CBUseCh")->isVisible());
    QVERIFY(!f.Find<QLabel>("LTable")->isVisible());
    // Ticked by code because the hidden list cannot be clicked. Places 1 and 3 are chosen so that
    // a shift by one would show after the restart.
    f.Find<QListWidget>("CBUseCh")->item(0)->setCheckState(Qt::Checked);
    f.Find<QListWidget>("CBUseCh")->item(2)->setCheckState(Qt::Checked);
    clickBox(f.Find<QCheckBox>("EHTipCH"));
    QVERIFY(f.Find<QSpinBox>("EHCountSec")->isEnabled());
    f.Find<QSpinBox>("EHCountSec")->setValue(12);
    // The session takes the new value at once, without waiting for the settings to be stored.
    QCOMPARE(f.C().Session().delaySeconds(), 12);
    // The raw values are read from the settings only after the stop. A ticked box is stored as
    // "1".
    f.Stop();
    QCOMPARE(f.Raw(QStringLiteral("confStend/TipCH")), QStringLiteral("1"));
    QCOMPARE(f.Raw(QStringLiteral("confStend/CountSec")), QStringLiteral("12"));

    QVERIFY(f.Start());
    QVERIFY(f.WaitShown());
    QVERIFY(f.connected);
    QCOMPARE(f.Find<QComboBox>("DBTipF")->currentText(), QStringLiteral("Дельта-П"));
    QCOMPARE(f.Find<QComboBox>("DBLTest")->currentText(), QStringLiteral("Регулировка"));
    auto* places = f.Find<QListWidget>("CBUseCh");
    QCOMPARE(places->item(0)->checkState(), Qt::Checked);
    QCOMPARE(places->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(places->item(2)->checkState(), Qt::Checked);
    // The converter is restored as well, so the places are hidden again although their ticks came
    // back.
    QVERIFY(!places->isVisible());
    QVERIFY(f.Find<QCheckBox>("EHTipCH")->isChecked());
    QVERIFY(f.Find<QSpinBox>("EHCountSec")->isEnabled());
    QCOMPARE(f.Find<QSpinBox>("EHCountSec")->value(), 12);
    // Instrument and unit follow from the restored type: the converter shows its own unit selector
    // and hides DBComboBoxEh1.
    QCOMPARE(f.Find<QComboBox>("DBinstrument")->currentText(), QStringLiteral("Преобразователь"));
    QCOMPARE(f.Find<QComboBox>("DBComboBoxEh5")->currentText(), QStringLiteral("(4 до 20) мА"));
    QVERIFY(f.Find<QComboBox>("DBComboBoxEh5")->isVisible());
    QVERIFY(!f.Find<QComboBox>("DBComboBoxEh1")->isVisible());
}

void MainWindowTest::refreshAfterAnotherConnectionDeletedTheProgram() {
    GuiFixture f;
    QVERIFY(f.Start(false));
    f.Main()->SetPortName([] { return QStringLiteral("/nonexistent/provixm-port"); });
    f.app->Show();
    QVERIFY(f.WaitShown());
    QVERIFY(f.Pick("DBTipF", QStringLiteral("Альфа-1")));
    QVERIFY(f.Pick("DBLTest", QStringLiteral("Регулировка")));
    // F5 is a shortcut, and Qt delivers shortcuts only in the active window, so the test waits
    // until the window has become active.
    QApplication::setActiveWindow(f.Main());
    QVERIFY(QTest::qWaitForWindowActive(f.Main()));
    auto* programs = f.Find<QComboBox>("DBLTest");
    // Kept to show later that exactly one program has left the list.
    const int before = programs->count();
    {
        // The database editor deletes the program through its own connection.
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("editor"));
        other.setDatabaseName(f.Db());
        QVERIFY(other.open());
        QSqlQuery q(other);
        // The open program's lists know nothing of this change until they are refreshed. The query
        // and the handle end with the block, before the connection is removed.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM TTest WHERE PNameTable = 'Регулировка'")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("editor"));

    // While a working mode runs, F5 does nothing.
    f.C().Session().setWorkingMode(session::WorkingMode::Adjustment);
    QTest::keyClick(f.Main(), Qt::Key_F5);
    QCOMPARE(programs->currentText(), QStringLiteral("Регулировка"));
    QCOMPARE(programs->count(), before);
    f.C().Session().setWorkingMode(session::WorkingMode::None);
    QTest::keyClick(f.Main(), Qt::Key_F5);
    // The chosen program no longer exists, so the choice becomes empty instead of moving to a
    // neighbour, while the meter type stays chosen.
    QCOMPARE(programs->currentText(), QString());
    QCOMPARE(programs->count(), before - 1);
    QCOMPARE(programs->findText(QStringLiteral("Регулировка")), -1);
    QCOMPARE(f.Find<QComboBox>("DBTipF")->currentText(), QStringLiteral("Альфа-1"));
}

// The field holds a percentage of the nominal current, and it turns light red only when the
// resulting current is above the maximum.
void MainWindowTest::warmupCurrentColouring() {
    GuiFixture f;
    QVERIFY(f.Start(false));
    QVERIFY(f.Pick("DBTipF", QStringLiteral("Бета-3"))); // Inom 5 A, Imax 10 A
    auto* current = f.Find<QLineEdit>("DBPerIProg");
    // The field is open only while CBProgon is ticked. The box is clicked only when needed, since
    // a click on a ticked one would close the field.
    if (!current->isEnabled())
        clickBox(f.Find<QCheckBox>("CBProgon"));
    QVERIFY(current->isEnabled());
    QVERIFY(f.Find<QLineEdit>("DBTimeSProg")->isEnabled());
    const QColor lightRed(255, 124, 124);
    // With 5 A nominal and 10 A maximum the limit is 200 percent: 250 gives 12.5 A and is red, 200
    // gives exactly 10 A and stays white, 200.1 gives 10.005 A and is red. An empty field stays
    // white. Red and white entries alternate, so the colour must also change back.
    const struct {
        const char* typed;
        QColor colour;
    } cases[] = {
        {"250", lightRed},                       // 12.5 A
        {"150", Qt::white},                      // 7.5 A
        {"200.1", lightRed},                     // just above 10 A
        {"", Qt::white},     {"200", Qt::white}, // exactly the maximum
    };
    for (const auto& c : cases) {
        current->setText(QString::fromLatin1(c.typed));
        QCOMPARE(base(current), c.colour);
    }
    clickBox(f.Find<QCheckBox>("CBProgon"));
    QVERIFY(!current->isEnabled());
    // Unticking reaches the data record as well, not only the state of the field.
    QVERIFY(!f.C().Data().hand()->PProgon);
}

void MainWindowTest::backspaceAndDeleteLeaveTheMeterType() {
    GuiFixture f;
    QVERIFY(f.Start(false));
    QVERIFY(f.Pick("DBTipF", QStringLiteral("Гамма-3Р")));
    // Read right after the choice, while the program is still running: the type is stored as soon
    // as it is picked, so a key that cleared it would show here too.
    const QString stored = f.Raw(QStringLiteral("confStend/tipf"));
    QVERIFY(!stored.isEmpty());
    auto* types = f.Find<QComboBox>("DBTipF");
    types->setFocus();
    // Backspace is tried again after Delete, in case the first keys changed how the box reacts.
    // The text must be whole after each one.
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Backspace}) {
        QTest::keyClick(types, key);
        QCOMPARE(types->currentText(), QStringLiteral("Гамма-3Р"));
    }
    QCOMPARE(f.Raw(QStringLiteral("confStend/tipf")), stored);
    QCOMPARE(f.C().Data().currentTip()->PTip, QStringLiteral("Гамма-3Р"));
    // A reactive type shows the reactive unit selector.
    QVERIFY(!f.Find<QComboBox>("DBComboBoxEh1")->isVisibleTo(f.Main()));
    QVERIFY(f.Find<QComboBox>("DBComboBoxEh4")->isVisibleTo(f.Main()));
    QCOMPARE(f.Find<QComboBox>("DBComboBoxEh4")->currentText(), QStringLiteral("имп/кВар*час"));
}

void MainWindowTest::commaDecimalDesktopStillShowsAndSendsPoint() {
    // Sets a comma locale for the whole process before the program starts, as a Russian desktop
    // would.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral(","));
    SimulatorProcess sim({QStringLiteral("--mode-byte"), QStringLiteral("7"),
                          QStringLiteral("--time-scale"), QStringLiteral("0.01")});
    QVERIFY(sim.ok());
    GuiFixture f;
    f.Store(QStringLiteral("confStend/ComNo"), sim.path());
    QVERIFY(f.Start());
    // Start itself has changed the default locale to one with a point; everything after this
    // relies on it.
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    QTRY_VERIFY_WITH_TIMEOUT(actionNamed(f.Main(), "AHand")->isEnabled(), 10000);
    QVERIFY(f.Pick("DBTipF", QStringLiteral("Бета-3")));
    QCOMPARE(f.Find<QLineEdit>("DBUnom")->text(), QStringLiteral("57.7"));

    auto* voltage = f.Find<QLineEdit>("DBperUProg");
    if (!voltage->isEnabled())
        clickBox(f.Find<QCheckBox>("CBProgon"));
    QVERIFY(voltage->isEnabled());
    voltage->clear();
    voltage->setFocus();
    // Checks only that no comma gets into the field, whatever becomes of the digits; the field is
    // then cleared for the valid number.
    QTest::keyClicks(voltage, QStringLiteral("12,5"));
    QVERIFY(!voltage->text().contains(QLatin1Char(',')));
    voltage->clear();
    QTest::keyClicks(voltage, QStringLiteral("99.5"));
    // Return hands the text over to the data record, where the next check reads it back as a
    // number.
    QTest::keyClick(voltage, Qt::Key_Return);
    QCOMPARE(voltage->text(), QStringLiteral("99.5"));
    QCOMPARE(f.C().Data().ADOHand().value(QStringLiteral("PPerUProgon")).toDouble(), 99.5);

    // A test start sends the point's numbers with ".".
    QVERIFY(f.Pick("DBLTest", QStringLiteral("Короткая")));
    f.Find<QListWidget>("CBUseCh")->item(0)->setCheckState(Qt::Checked);
    QStringList sent;
    // Connected before the test starts, so that the commands of its set-up are collected too.
    QObject::connect(&f.C().Link(), &link::StandLink::commandTransmitted, f.Main(),
                     [&sent](const QByteArray& command) { sent << QString::fromLatin1(command); });
    // The action sets up the working mode; AGoExecute then starts the run. The order cannot be
    // swapped.
    actionNamed(f.Main(), "AAutoMistake")->trigger();
    f.C().Run().AGoExecute();
    // Waits until a command with a colon has gone out, the kind that carries the point's numbers.
    // Without one the search for commas below would have nothing to examine.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(sent.begin(), sent.end(),
                    [](const QString& c) { return c.contains(QLatin1Char(':')); }),
        20000);
    for (const QString& command : sent)
        QVERIFY2(!command.contains(QLatin1Char(',')), qPrintable(command));
    // Ends the run before the fixture is taken down. The default locale is then set to C, because
    // it applies to the whole process and would reach the tests that follow.
    f.C().Run().AStopExecute();
    QLocale::setDefault(QLocale::c());
}

void MainWindowTest::closingNormalisesWarmupAndStoresPanel() {
    GuiFixture f;
    QVERIFY(f.Start(false));
    data::Dataset& hand = f.C().Data().ADOHand();
    // Leaves an empty warm-up time in a record that is still being edited and not yet posted, so
    // closing has to both replace the value and save the record.
    hand.setValue(QStringLiteral("PTimeSProgon"), QVariant());
    QVERIFY(hand.isEditing());
    f.Find<QListWidget>("CBUseCh")->item(1)->setCheckState(Qt::Checked);
    f.Stop();
    // The keys count places from 1 and the list counts rows from 0, so the tick on row 1 is stored
    // as ch2.
    QCOMPARE(f.Raw(QStringLiteral("confStend/ch1")), QStringLiteral("0"));
    QCOMPARE(f.Raw(QStringLiteral("confStend/ch2")), QStringLiteral("1"));
    QCOMPARE(f.Raw(QStringLiteral("confStend/TipCH")), QStringLiteral("0"));
    QCOMPARE(f.Raw(QStringLiteral("confStend/CountSec")), QStringLiteral("1"));
    // Read through a separate connection, which sees only what was really written to the file.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(f.Db());
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT PTimeSProgon FROM THand")) && q.next());
        // Needed besides the comparison with 0, because toInt() gives 0 for a null as well.
        QVERIFY(!q.value(0).isNull());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    db.close();
    // Lets go of the last handle, so that the connection is no longer in use when it is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
