#include "datafixture.h"

#include <QProcess>

namespace provixm::data::test {
namespace {

// Another process (the helper) writes archived tests while this one writes its own through the
// data module; each side's parents and children stay together and nothing is lost.
TEST_F(DataTest, TwoProcessesWritingAtOnce) {
    openModule();
    ASSERT_TRUE(dm_->openArchive());
    constexpr int count = 150;
    QProcess helper;
    helper.start(PROVIXM_WRITER_HELPER, {file_, QString::number(count), "helper"});
    ASSERT_TRUE(helper.waitForStarted(10000));
    ASSERT_TRUE(helper.waitForReadyRead(10000)); // "started": its connection is open
    Dataset& m = dm_->ADOMeasure();
    Dataset& p = dm_->ADOPositionCH();
    Dataset& r = dm_->ADOResult();
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(m.append());
        m.setValue("PDate", "2025-02-02T00:00:00");
        ASSERT_TRUE(m.post()) << m.lastError().toStdString();
        ASSERT_TRUE(p.append());
        p.setValue("PNumber", "module");
        ASSERT_TRUE(p.post()) << p.lastError().toStdString();
        for (int k = 1; k <= 5; ++k) {
            ASSERT_TRUE(r.append());
            r.setValue("PPointNumber", k);
            r.setValue("PKM", "module");
            ASSERT_TRUE(r.post()) << r.lastError().toStdString();
        }
    }
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();

    SideConnection side(file_);
    EXPECT_EQ(side.scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(side.scalar("select count(*) from TMeasure").toInt(), 2 * count);
    EXPECT_EQ(side.scalar("select count(*) from TPositionCH").toInt(), 2 * count);
    EXPECT_EQ(side.scalar("select count(*) from TResult").toInt(), 10 * count);
    // Every result belongs to a meter of its own writer, every meter to an archived test.
    EXPECT_EQ(side.scalar("select count(*) from TResult r join TPositionCH p on r.PSecIndex = "
                          "p.PIndex join TMeasure m on p.PSecIndex = m.PIndex where r.PKM = "
                          "p.PNumber")
                  .toInt(),
              10 * count);

    // This program sees the helper's tests only after a refresh.
    EXPECT_EQ(m.count(), count);
    ASSERT_TRUE(dm_->Refresh(false).done);
    EXPECT_TRUE(m.isOpen());
    EXPECT_EQ(m.count(), 2 * count);
}

} // namespace
} // namespace provixm::data::test
