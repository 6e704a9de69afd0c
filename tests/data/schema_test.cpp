#include "data/schema.h"
#include "datafixture.h"

#include <QFile>
#include <QProcess>

namespace provixm::data::test {
namespace {

TEST_F(DataTest, FreshFileMatchesTheSchema) {
    EXPECT_EQ(DbFile::Check(file_), QStringList());
    SideConnection side(file_);
    // Every table of the system is present, and TTestPoint carries its own key and PSecIndex.
    for (const char* table : {"TTip", "TTest", "TTestPoint", "TTestBuf", "THand", "TProtocol",
                              "TMeasure", "TPositionCH", "TResult"})
        EXPECT_EQ(side.scalar("select count(*) from sqlite_master where type='table' and name=?",
                              {QString::fromLatin1(table)})
                      .toInt(),
                  1)
            << table;
    EXPECT_EQ(Schema::Table("TTestPoint")->columns[0].name, std::string("PIndex"));
    EXPECT_EQ(Schema::Table("TTestPoint")->columns[1].name, std::string("PSecIndex"));
    EXPECT_EQ(side.scalar("pragma journal_mode").toString(), "wal");
}

TEST_F(DataTest, SampleDataHasWhatTheDemosNeed) {
    SideConnection side(file_);
    EXPECT_GE(side.scalar("select count(*) from TTip").toInt(), 4);
    EXPECT_EQ(side.scalar("select count(*) from TTip where PInstrument = 2").toInt(), 1);
    EXPECT_GE(side.scalar("select count(*) from TTest").toInt(), 3);
    EXPECT_EQ(side.scalar("select count(*) from THand").toInt(), 1);
    EXPECT_EQ(side.scalar("select count(*) from TProtocol").toInt(), 1);
    // Program numbers go in tens, and the full program holds every kind of point.
    EXPECT_EQ(side.scalar("select count(*) from TTestPoint where PNumPoint1 % 10 <> 0").toInt(), 0);
    EXPECT_EQ(side.scalar("select count(distinct PMode) from TTestPoint").toInt(), 4);
    EXPECT_EQ(side.scalar("select count(*) from TTestPoint where PKM = 0.5 and PLC = 1").toInt() >
                  0,
              true);
    EXPECT_EQ(side.scalar("select count(*) from TTestPoint where PKM = 0.8 and PLC = 2").toInt() >
                  0,
              true);
    EXPECT_EQ(side.scalar("select count(*) from TTestPoint where PMode = 3 and PEnergy > 0 and "
                          "PTarif <> ''")
                  .toInt(),
              1);
    // Additional tests last minutes, not hours.
    EXPECT_LE(side.scalar("select max(PTimeS) from TTestPoint where PMode in (1, 2, 3)").toInt(),
              2);
}

TEST_F(DataTest, CheckNamesEveryDamage) {
    {
        SideConnection side(file_);
        side.exec("drop table TProtocol");
        side.exec("alter table TResult drop column PAngle");
        side.exec("alter table TTip rename column PImax to PImaxx");
        side.exec("drop table TMeasure");
        side.exec("create table TMeasure (PIndex INTEGER PRIMARY KEY, PDate REAL, PPointerTip "
                  "INTEGER, PPointerTest INTEGER)");
    }
    const QStringList problems = DbFile::Check(file_);
    const QStringList expected = {
        "missing column TTip.PImax",
        "missing table TProtocol",
        "column TMeasure.PDate has type REAL, expected TEXT",
        "column TMeasure.PIndex is not an engine-assigned key (INTEGER PRIMARY KEY AUTOINCREMENT)",
        "missing column TResult.PAngle",
        "column TResult.PDiapason is at position 19, expected 20",
    };
    for (const QString& e : expected)
        EXPECT_TRUE(problems.contains(e)) << e.toStdString() << "\n"
                                          << problems.join('\n').toStdString();
    EXPECT_EQ(problems.size(), expected.size()) << problems.join('\n').toStdString();
}

TEST_F(DataTest, InitRefusesAnExistingFile) {
    const QByteArray before = [&] {
        QFile f(file_);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QString error;
    EXPECT_FALSE(DbFile::Init(file_, true, &error));
    EXPECT_TRUE(error.contains("already exists"));
    QFile f(file_);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST(DbTool, InitThenCheckAndExitStatus) {
    QTemporaryDir dir;
    const QString file = dir.filePath("new.sqlite");
    auto run = [](const QStringList& args) {
        QProcess p;
        p.start(PROVIXM_DB_TOOL, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.exitCode();
    };
    EXPECT_EQ(run({"check", file}), 1); // no file yet
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(run({"init", file}), 0);
    EXPECT_EQ(run({"check", file}), 0);
    EXPECT_EQ(run({"init", file}), 1);
    {
        SideConnection side(file);
        side.exec("drop table TResult");
    }
    EXPECT_EQ(run({"check", file}), 1);
    EXPECT_EQ(run({"frobnicate", file}), 2);
}

} // namespace
} // namespace provixm::data::test
