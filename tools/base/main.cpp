#include "archivepage.h"
#include "basewindow.h"
#include "core/data/dbconnection.h"
#include "core/data/settingsaccessor.h"
#include "core/data/tdm.h"
#include "core/labarchive/labarchivesettings.h"
#include "core/reports/signrights.h"
#include "gui/app/dialogoperator.h"
#include "gui/app/logindialog.h"
#include "gui/app/qttranslations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QTabWidget>

using namespace provixm;

// provixm-base [database file]: the database editor over the file of the working folder (or the
// one given), the same file the stand's program uses.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("provixm-base"));
    gui::QtTranslations::Load(&app);
    const QStringList args = QApplication::arguments();
    const QString file = args.size() > 1 ? args[1] : data::TDM::FileName;
    const QString connection = QStringLiteral("provixm-base");
    QString error;
    if (!data::DbConnection::Open(file, connection, &error)) {
        QMessageBox::critical(nullptr, base::BaseWindow::Title,
                              QStringLiteral("База данных %1 не открыта: %2")
                                  .arg(QFileInfo(file).absoluteFilePath(), error));
        return 1;
    }
    gui::DialogOperator ui;
    int status = 0;
    {
        base::BaseWindow window(connection, QDir::currentPath(), ui);
        ui.setOwner(&window);
        // Once the file holds accounts, the editor opens only after a login.
        bool in = true;
        if (window.user().loginRequired()) {
            gui::LoginDialog login(QSqlDatabase::database(connection), window.user());
            in = login.exec() == QDialog::Accepted;
            window.showUser();
        }
        reports::SignRights::SetActive(window.user());
        // The laboratory archive is the one the stand's program forwards to.
        window.archivePage().setLabArchive(
            labarchive::LabArchiveSettings::Server(data::SettingsAccessor()));
        // The editor opens on the page and in the size it was left.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("ProvixM v2.0"), QStringLiteral("provixm-base"));
        if (in) {
            window.restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray());
            window.pages().setCurrentIndex(settings.value(QStringLiteral("page"), 0).toInt());
            window.show();
            status = QApplication::exec();
            settings.setValue(QStringLiteral("geometry"), window.saveGeometry());
            settings.setValue(QStringLiteral("page"), window.pages().currentIndex());
        }
    }
    data::DbConnection::Close(connection);
    return status;
}
