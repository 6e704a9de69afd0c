#pragma once

#include "core/data/dbfile.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/standcontroller.h"
#include "core/results/resultdispatcher.h"
#include "core/session/session.h"
#include "scriptedoperator.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

namespace provixm::gui::test {

// The whole core on a sample database file and settings in a temporary folder, set up for a
// manual meter-error run of the three channels: stand messages fed to the result dispatcher
// fill the channel tables and the chart as in a real run.
class ResultsFixture {
public:
    ResultsFixture() { data::DbFile::Init(Db(), true, nullptr); }

    QString Db() const { return dir.filePath(QStringLiteral("ProvixMDB.sqlite")); }
    QString Ini() const { return dir.filePath(QStringLiteral("settings.ini")); }
    QString Raw(const QString& key) const {
        return QSettings(Ini(), QSettings::IniFormat).value(key).toString();
    }
    void Store(const QString& key, const QString& value) {
        QSettings raw(Ini(), QSettings::IniFormat);
        raw.setValue(key, value);
    }

    // A fresh program on the same files, as after a restart.
    execution::StandController& Start() {
        controller.reset();
        settings = std::make_unique<data::SettingsAccessor>(Ini());
        controller = std::make_unique<execution::StandController>(ui, *settings);
        controller->OpenDatabase(Db());
        return *controller;
    }
    session::Session& S() { return controller->Session(); }

    // Manual mode in the meter-error regime with limits [-1, 1] on all three places.
    void SetUpManual() {
        session::Session& s = S();
        s.setWorkingMode(session::WorkingMode::Manual);
        s.setCurrentPointMode(data::PointKind::CountingDevice);
        s.Stend.ChannelInUse = {true, true, true};
        s.resizeResults(1);
        s.ResetAllResults();
        s.StandState.ErrorMax = 1;
        s.StandState.ErrorMin = -1;
        s.RBMeasureCH.SetChecked(true);
        s.LayoutGridTestWithHeaders();
        s.setResultKind(session::ResultKind::MeterError);
    }
    // One meter-error result message of the stand, such as "C2 0.5".
    void Result(const char* payload) {
        controller->Results().HandleResultMessage(QByteArray(payload));
    }

    QTemporaryDir dir;
    testsupport::ScriptedOperator ui;
    std::unique_ptr<data::SettingsAccessor> settings;
    std::unique_ptr<execution::StandController> controller;
};

} // namespace provixm::gui::test
