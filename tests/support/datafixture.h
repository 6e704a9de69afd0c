#pragma once

#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/tdm.h"
#include "scriptedoperator.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace provixm::data::test {

// A second connection to the same file, as the separate database program would hold.
class SideConnection {
public:
    explicit SideConnection(const QString& file) : name_(QStringLiteral("side-%1").arg(++count_)) {
        QString error;
        ok_ = DbConnection::Open(file, name_, &error);
        EXPECT_TRUE(ok_) << error.toStdString();
    }
    ~SideConnection() { DbConnection::Close(name_); }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }

    // Runs one statement with bound values; the last inserted key, or -1 on failure.
    qint64 exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return -1;
        }
        return q.lastInsertId().isValid() ? q.lastInsertId().toLongLong() : 0;
    }
    QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }

    // A program with one error point per number in `numbers`, inserted in the given order.
    qint64 addProgram(const QString& name, const std::vector<int>& numbers, int mode = 0) {
        const qint64 key =
            exec(QStringLiteral("insert into TTest (PNameTable) values (?)"), {name});
        for (int n : numbers)
            exec(QStringLiteral("insert into TTestPoint (PSecIndex, PNumPoint, PNumPoint1, "
                                "PPersentU, PPhaseUA, PPhaseUB, PPhaseUC, PPersentI, PPhaseIA, "
                                "PPhaseIB, PPhaseIC, PKM, PLC, PFrequency, PTimeS, PMeasureMax, "
                                "PMeasureMin, PCountMeasure, PMode, PEnergy, PTarif) values "
                                "(?, ?, ?, 100, 1, 1, 0, ?, 1, 0, 1, 0.5, 1, 50, 5, 1, -1, 3, ?, "
                                "0, null)"),
                 {key, n / 10, n, double(n), mode});
        return key;
    }

private:
    static inline int count_ = 0;
    QString name_;
    bool ok_ = false;
};

// A fresh sample database file in a temporary folder, and a data module over it.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        file_ = dir_.filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        ASSERT_TRUE(DbFile::Init(file_, true, &error)) << error.toStdString();
    }

    // Opens the data module on the file; fails the test when the start-up fails.
    void openModule() {
        dm_ = std::make_unique<TDM>(ui_);
        ASSERT_TRUE(dm_->DataModuleCreate(file_));
        ASSERT_TRUE(ui_.errors.empty());
    }

    bool selectTest(qint64 key) { return dm_->ADOTest1().locate(QStringLiteral("PIndex"), key); }
    bool selectTip(const QString& name) {
        return dm_->ADOTipStend1().locate(QStringLiteral("PTip"), name);
    }

    QTemporaryDir dir_;
    QString file_;
    testsupport::ScriptedOperator ui_;
    std::unique_ptr<TDM> dm_;
};

} // namespace provixm::data::test
