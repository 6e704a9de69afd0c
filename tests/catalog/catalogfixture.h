/*
 * Gives each catalog test its own database: SetUp creates the sample file in a temporary folder
 * and opens it under one fixed connection name, and TearDown closes that name again. The query
 * helpers look the connection up by name, so they see the same data as the stores that the tests
 * build on db().
 */
#pragma once

#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

namespace provixm::catalog::test {

// A fresh sample database file in a temporary folder, opened as the database editor opens it.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        ASSERT_TRUE(data::DbFile::Init(file, true, &error)) << error.toStdString();
        ASSERT_TRUE(data::DbConnection::Open(file, connection, &error)) << error.toStdString();
    }
    void TearDown() override { data::DbConnection::Close(connection); }

    // Passing false keeps the lookup from opening the connection by itself.
    QSqlDatabase db() const { return QSqlDatabase::database(connection, false); }

    QVariant Scalar(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        // A failed query and an empty result both give an invalid QVariant, which Count then reads
        // as 0.
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }
    qint64 Exec(const QString& sql, const QVariantList& binds = {}) const {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return -1;
        }
        return q.lastInsertId().toLongLong();
    }
    int Count(const QString& table) const {
        return Scalar("select count(*) from " + table).toInt();
    }

    // TearDown closes the connection before this member is destroyed and removes the folder with
    // the file.
    QTemporaryDir dir;
    QString file;
    const QString connection = QStringLiteral("catalog-test");
};

} // namespace provixm::catalog::test
