#pragma once

#include "core/data/dbfile.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/standcontroller.h"
#include "scriptedoperator.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace provixm::execution::testing {

// A sample database file and a settings file in a temporary folder, for a stand controller
// without a stand; the settings can be written and read back as raw strings.
class SampleFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(data::DbFile::Init(Db(), true, &error)) << error.toStdString();
    }
    QString Db() const { return dir.filePath(QStringLiteral("ProvixMDB.sqlite")); }
    QString Ini() const { return dir.filePath(QStringLiteral("settings.ini")); }
    void Store(const QString& key, const QVariant& value) {
        QSettings raw(Ini(), QSettings::IniFormat);
        raw.setValue(key, value.toString());
    }
    QString Raw(const QString& key) const {
        const QSettings raw(Ini(), QSettings::IniFormat);
        return raw.value(key).toString();
    }
    // A controller over both files; it reads the settings as they are when it is made.
    void MakeController() {
        settings = std::make_unique<data::SettingsAccessor>(Ini());
        c = std::make_unique<execution::StandController>(op, *settings);
    }

    QTemporaryDir dir;
    testsupport::ScriptedOperator op;
    std::unique_ptr<data::SettingsAccessor> settings;
    std::unique_ptr<execution::StandController> c;
};

} // namespace provixm::execution::testing
