#pragma once

#include "boxcloser.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/standcontroller.h"
#include "gui/app/provixmapp.h"
#include "gui/app/tfmain.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace provixm::gui::test {

// A sample database file made as "provixm-db init" makes it and a settings file, both in a
// temporary folder, and the whole program built over them as main() builds it.
class GuiFixture {
public:
    GuiFixture();
    ~GuiFixture();

    QString Db() const { return dir.filePath(QStringLiteral("ProvixMDB.sqlite")); }
    QString Ini() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // Raw settings text, as stored.
    QString Raw(const QString& key) const;
    void Store(const QString& key, const QString& value);

    // The program on these files; shown (its port opened) when `show`; false when it failed.
    bool Start(bool show = true);
    // The operator closes the main window and the program ends.
    void Stop();

    template <typename W> W* Find(const char* name) const {
        return app->MainWindow()->findChild<W*>(QLatin1String(name));
    }
    execution::StandController& C() { return app->Controller(); }
    TFMain* Main() { return app->MainWindow(); }
    // Waits for the first showing to have opened the port (or failed to).
    bool WaitShown();
    // Picks the row of this text from the named selector's list.
    bool Pick(const char* selector, const QString& text);

    QTemporaryDir dir;
    BoxCloser boxes;
    // The stand behind another port than the serial one, given before Start; it outlives the
    // program.
    link::StandPort* standPort = nullptr;
    std::unique_ptr<data::SettingsAccessor> settings;
    std::unique_ptr<ProvixmApp> app;
    int shownCount = 0;
    bool connected = false;
};

} // namespace provixm::gui::test
