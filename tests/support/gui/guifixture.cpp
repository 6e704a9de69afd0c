/*
 * Makes a sample database, then starts and stops the whole program over it and a settings file.
 * Start may be called again after Stop, on the same files.
 */
#include "guifixture.h"

#include "core/data/dbfile.h"

#include <QComboBox>
#include <QSettings>

namespace provixm::gui::test {

GuiFixture::GuiFixture() {
    QString error;
    if (!data::DbFile::Init(Db(), true, &error))
        qFatal("database: %s", qPrintable(error));
}

GuiFixture::~GuiFixture() {
    Stop();
}

QString GuiFixture::Raw(const QString& key) const {
    const QSettings raw(Ini(), QSettings::IniFormat);
    return raw.value(key).toString();
}

void GuiFixture::Store(const QString& key, const QString& value) {
    QSettings raw(Ini(), QSettings::IniFormat);
    raw.setValue(key, value);
}

bool GuiFixture::Start(bool show) {
    settings = std::make_unique<data::SettingsAccessor>(Ini());
    ProvixmApp::Options options;
    options.databaseFile = Db();
    options.settings = settings.get();
    options.standPort = standPort;
    app = std::make_unique<ProvixmApp>(options);
    if (!app->Create())
        return false;
    shownCount = 0;
    connected = false;
    // Connected before Show, so the first showing is counted; WaitShown waits on that count, and
    // connected holds the latest outcome.
    QObject::connect(app->MainWindow(), &TFMain::formShown, app->MainWindow(), [this](bool ok) {
        ++shownCount;
        connected = ok;
    });
    if (show)
        app->Show();
    return true;
}

void GuiFixture::Stop() {
    if (!app)
        return;
    if (app->MainWindow())
        app->MainWindow()->close();
    // The program holds a plain pointer to the settings, so it has to go first.
    app.reset();
    settings.reset();
}

bool GuiFixture::WaitShown() {
    return QTest::qWaitFor([this] { return shownCount > 0; }, 10000);
}

bool GuiFixture::Pick(const char* selector, const QString& text) {
    auto* box = Find<QComboBox>(selector);
    if (!box)
        return false;
    const int row = box->findText(text, Qt::MatchExactly);
    if (row < 0)
        return false;
    // What the list does when the operator clicks a row of it.
    box->setCurrentIndex(row);
    // setCurrentIndex does not emit activated, which Qt keeps for the user's choice, so handlers
    // of that signal would not run without this.
    emit box->activated(row);
    return true;
}

} // namespace provixm::gui::test
