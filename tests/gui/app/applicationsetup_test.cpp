// What main() sets up for the whole application before the windows: Qt's own dialogs speak
// Russian, and window titles are the windows' own captions, with nothing appended.
#include "gui/app/dialogoperator.h"
#include "gui/app/provixmapp.h"
#include "gui/app/qttranslations.h"
#include "guifixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QWindow>

using namespace provixm;
using namespace provixm::gui;
using namespace provixm::gui::test;

class ApplicationSetupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ProvixmApp::PrepareApplication(qApp); }
    void titlesAreTheWindowsOwnCaptions();
    void qtDialogsSpeakRussian();
};

void ApplicationSetupTest::titlesAreTheWindowsOwnCaptions() {
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("provixm"));
    GuiFixture f;
    QVERIFY(f.Start(false));
    f.Main()->SetPortName([] { return QStringLiteral("/nonexistent/provixm-port"); });
    f.app->Show();
    QVERIFY(f.WaitShown());
    // The title the window manager shows, not only the widget's caption.
    QCOMPARE(f.Main()->windowHandle()->title(), QStringLiteral("ProvixM"));

    QMessageBox box(DialogOperator::boxIcon(session::MessageIcon::Question),
                    QStringLiteral("Подтверждение"), QStringLiteral("Сохранить данные в архив?"),
                    QMessageBox::Yes | QMessageBox::No, f.Main());
    box.setModal(false);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(box.windowHandle()->title(), QStringLiteral("Подтверждение"));
    box.close();
}

void ApplicationSetupTest::qtDialogsSpeakRussian() {
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                       QStringLiteral("/qtbase_ru.qm")))
        QSKIP("Qt's Russian translations are not installed (qt6-translations-l10n)");
    // Loading them again changes nothing the operator sees.
    QVERIFY(QtTranslations::Load(qApp));

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ошибка"), QStringLiteral("Текст"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));

    // The dialog drawn by Qt itself, as on a desktop without a native one.
    QFileDialog dialog(nullptr, QStringLiteral("Сохранить как"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(label, name);
        // No Latin letter left of "Look in", "File name", "Files of type".
        QVERIFY2(!label->text().contains(QRegularExpression(QStringLiteral("[A-Za-z]"))),
                 qPrintable(label->text()));
    }
}

QTEST_MAIN(ApplicationSetupTest)
#include "applicationsetup_test.moc"
