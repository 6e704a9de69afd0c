/*
 * Compares a newly built database file with the schema, checks its sample rows, then damages it on
 * purpose and looks at what DbFile::Check reports. Changes go through a SideConnection that sits
 * in its own block, so it is closed before the check opens the file. The last test takes the same
 * path from outside, running the command-line tool as a separate process and judging it by its
 * exit status.
 */
#include "core/data/schema.h"
#include "core/reports/reportbuilder.h"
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
    // SQLite records the WAL mode in the file itself, which is why a new connection that never
    // asked for it still sees it.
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
    // Together with the next checks this keeps the sample program useful for demos: four modes, an
    // inductive point at 0.5, a capacitive one at 0.8, and exactly one point of mode 3 with both
    // an energy and a tariff.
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

// A sample text longer than its column, or a maker longer than the protocols keep, would be shown
// cut on every protocol of a new laboratory.
TEST_F(DataTest, EverySampleTextFitsItsColumnAndTheProtocols) {
    SideConnection side(file_);
    int texts = 0;
    for (const TableDef& t : Schema::Tables())
        for (const ColumnDef& c : t.columns) {
            if (c.type != ColumnType::Text)
                continue;
            ++texts;
            // SQLite does not enforce a declared text length, so an overlong sample would be
            // stored without an error. Its length() counts characters, not bytes, which matters
            // for Cyrillic text. On an empty table max() gives NULL, and coalesce turns that into
            // 0.
            const int longest =
                side.scalar(QStringLiteral("select coalesce(max(length(%1)), 0) from %2")
                                .arg(QLatin1String(c.name), QLatin1String(t.name)))
                    .toInt();
            EXPECT_LE(longest, c.length) << t.name << "." << c.name;
        }
    // Guards the loop itself: with no text columns in the schema it would pass without having
    // checked a single one.
    EXPECT_GT(texts, 10);
    EXPECT_LE(side.scalar("select max(length(PMaker)) from TTip").toInt(),
              reports::ReportBuilder::ProtocolMakerLength);
}

TEST_F(DataTest, CheckNamesEveryDamage) {
    {
        SideConnection side(file_);
        side.exec("drop table TProtocol");
        // One dropped column gives two problems: PAngle is missing, and PDiapason behind it moves
        // from position 20 to 19.
        side.exec("alter table TResult drop column PAngle");
        // A renamed column is reported once, as the missing PImax. The unknown PImaxx adds no
        // message, because it may be empty and so does not block writes.
        side.exec("alter table TTip rename column PImax to PImaxx");
        side.exec("drop table TMeasure");
        // The new table differs in two ways: PDate is REAL instead of TEXT, and the key lacks
        // AUTOINCREMENT. Without that word SQLite may give the key of a deleted last row to a new
        // one.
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
    // The messages are looked up in any order. The size check after the loop then rules out extra
    // ones: one for TTip, one for TProtocol, two for TMeasure and two for TResult make six.
    for (const QString& e : expected)
        EXPECT_TRUE(problems.contains(e)) << e.toStdString() << "\n"
                                          << problems.join('\n').toStdString();
    EXPECT_EQ(problems.size(), expected.size()) << problems.join('\n').toStdString();
}

// A column added by someone else that must be filled but has no default refuses every archive
// write, which would only show after a whole test; one with a default or that may be empty is
// harmless.
TEST_F(DataTest, CheckNamesAnAddedColumnThatTheArchiveWriteWouldNotFill) {
    {
        SideConnection side(file_);
        // The statement has to be read before the drop, because dropping the table also removes
        // its row from sqlite_master.
        const QString sql =
            side.scalar("select sql from sqlite_master where name = 'TPositionCH'").toString();
        side.exec("drop table TPositionCH");
        QString extended = sql;
        // The last closing parenthesis ends the column list, so the new columns land after the
        // existing ones and shift none of them. Of the three, PVerifier alone is NOT NULL without
        // a default, hence the single message expected.
        extended.insert(sql.lastIndexOf(')'), QStringLiteral(", PVerifier TEXT NOT NULL, PRoom "
                                                             "TEXT NOT NULL DEFAULT '1', PNote "
                                                             "TEXT"));
        side.exec(extended);
    }
    EXPECT_EQ(DbFile::Check(file_),
              QStringList{"column TPositionCH.PVerifier is not one of the system's and is NOT "
                          "NULL without a default; rows written to TPositionCH would be refused"});
}

TEST_F(DataTest, InitRefusesAnExistingFile) {
    // The whole file is compared byte by byte, so a refusal that had already touched the file
    // would be noticed.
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
    // Runs the tool once and returns its exit status: 0 when the command succeeded, 1 when it
    // found a problem or refused, 2 for a command it does not know.
    auto run = [](const QStringList& args) {
        QProcess p;
        p.start(PROVIXM_DB_TOOL, args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return p.exitCode();
    };
    EXPECT_EQ(run({"check", file}), 1); // no file yet
    // Opening a missing SQLite file normally creates it, so a careless check would leave an empty
    // database behind.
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
    // In WAL mode a database can consist of three files. All of them go, so that init meets
    // neither an existing file nor a leftover log of the old one.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    EXPECT_EQ(run({"init", file}), 0);
    {
        SideConnection side(file);
        side.exec("drop table TMeasure");
        // Key and types are right this time; the added PSigned, NOT NULL without a default, is
        // what makes the check fail.
        side.exec("create table TMeasure (PIndex INTEGER PRIMARY KEY AUTOINCREMENT, PDate TEXT, "
                  "PPointerTip INTEGER, PPointerTest INTEGER, PSigned INTEGER NOT NULL)");
    }
    EXPECT_EQ(run({"check", file}), 1);
}

} // namespace
} // namespace provixm::data::test
