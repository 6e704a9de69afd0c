#pragma once

#include "core/data/dbfile.h"
#include "core/data/tdm.h"
#include "core/reports/reportassembly.h"
#include "core/session/session.h"
#include "finishedtest.h"
#include "scriptedoperator.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace provixm::reports::test {

// A fresh sample database file, the data module over it with its first meter type and test
// program current, and a session holding a finished test.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("ProvixMDB.sqlite");
        QString error;
        ASSERT_TRUE(data::DbFile::Init(file, true, &error)) << error.toStdString();
        dm = std::make_unique<data::TDM>(ui);
        ASSERT_TRUE(dm->DataModuleCreate(file));
        ASSERT_TRUE(dm->ADOTest1().first());
        ASSERT_TRUE(dm->ADOTipStend1().first());
        assembly = std::make_unique<ReportAssembly>(session, *dm);
    }

    // Meter numbers for the three places, every box checked.
    static ReportSelection AllChecked() {
        ReportSelection s;
        s.Checked = {true, true, true};
        s.Numbers = {"1001", "1002", "1003"};
        return s;
    }

    QVariant Scalar(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q(dm->database());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }
    int Count(const QString& table) const {
        return Scalar("select count(*) from " + table).toInt();
    }
    bool Exec(const QString& sql) const {
        QSqlQuery q(dm->database());
        return q.exec(sql);
    }

    QTemporaryDir dir;
    QString file;
    testsupport::ScriptedOperator ui;
    session::Session session{ui};
    std::unique_ptr<data::TDM> dm;
    std::unique_ptr<ReportAssembly> assembly;
};

} // namespace provixm::reports::test
