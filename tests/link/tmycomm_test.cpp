/*
 * Drives a TMyComm port over a pseudo-terminal pair, so opening, line speed, byte transport and
 * exclusive use are tried without hardware. The fixture keeps both ends: bytes written to the
 * master reach the port through the slave, and what the port writes is read back from the master.
 * The slave descriptor also lets a test look at the line settings from outside the port. Two tests
 * need no device and check a port that was never opened.
 */
#include "linktestsupport.h"

#include "core/link/tmycomm.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using provixm::link::TMyComm;

namespace {

// A pseudo-terminal pair: the test plays the stand on the master side, the port opens the
// slave by its path.
class PtyComm : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        path_ = QString::fromLocal8Bit(name);
        // Without O_NONBLOCK the read in readStand would hang when nothing is waiting, and its
        // two-second limit would never be reached.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        comm_.setStandDefaults();
        comm_.SetComNo(path_);
    }
    void TearDown() override {
        // The port lets go of the slave before both ends of the pair are closed under it.
        comm_.Close();
        ::close(slave_);
        ::close(master_);
    }

    // Everything the port wrote, as read on the stand's side.
    QByteArray readStand(int expected) {
        QByteArray out;
        (void)QTest::qWaitFor(
            [&] {
                char buf[256];
                const ssize_t n = ::read(master_, buf, sizeof buf);
                // With no data yet read gives -1, which leaves the buffer as it was and lets the
                // wait go round again. On timeout the caller gets the bytes that did arrive.
                if (n > 0)
                    out.append(buf, int(n));
                return out.size() >= expected;
            },
            2000);
        return out;
    }

    // Line settings belong to the terminal and not to one descriptor, so the fixture's own slave
    // descriptor sees the speed the port has set.
    speed_t lineSpeed() const {
        termios t{};
        tcgetattr(slave_, &t);
        return cfgetospeed(&t);
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    TMyComm comm_;
};

} // namespace

TEST_F(PtyComm, OpensAPtyByPathAndDeliversNulBytes) {
    QSignalSpy activated(&comm_, &TMyComm::OnActivate);
    comm_.Open();
    ASSERT_TRUE(comm_.Connected());
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(lineSpeed(), speed_t(B4800));

    // The length is given because the text holds NUL bytes: measured as a C string it would end
    // after "8ab", 3 bytes instead of 7.
    const QByteArray stand("8ab\0<7\0", 7);
    ASSERT_EQ(::write(master_, stand.constData(), size_t(stand.size())), stand.size());
    QByteArray got;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            got += comm_.readAll();
            return got.size() >= stand.size();
        },
        2000));
    EXPECT_EQ(got, stand);

    // The colon ends the hex escape, so this is three bytes, the first with its top bit set.
    EXPECT_EQ(comm_.Write(QByteArray("\x98:5", 3)), 3);
    EXPECT_EQ(readStand(3), QByteArray("\x98:5", 3));
}

TEST_F(PtyComm, RateSetWhileClosedIsAppliedOnOpen) {
    // The speed of a fresh pseudo-terminal is the system's choice, so it is read and not assumed.
    const speed_t before = lineSpeed();
    comm_.SetBaudRate(TMyComm::BR___9600);
    EXPECT_EQ(lineSpeed(), before);
    comm_.Open();
    ASSERT_TRUE(comm_.Connected());
    EXPECT_EQ(lineSpeed(), speed_t(B9600));
}

TEST_F(PtyComm, ComNoChangeCloses) {
    comm_.Open();
    ASSERT_TRUE(comm_.Connected());
    QSignalSpy deactivated(&comm_, &TMyComm::OnDeActivate);
    // Setting the name already in use must not disturb an open port; a different name closes it
    // and signals once.
    comm_.SetComNo(path_);
    EXPECT_TRUE(comm_.Connected());
    EXPECT_EQ(deactivated.size(), 0);
    comm_.SetComNo("/dev/provixm-no-such-port");
    EXPECT_FALSE(comm_.Connected());
    EXPECT_EQ(deactivated.size(), 1);
    comm_.Open();
    EXPECT_FALSE(comm_.Connected());
}

TEST(TMyComm, CloseOnANeverOpenedPortStillDeactivates) {
    TMyComm comm;
    QSignalSpy deactivated(&comm, &TMyComm::OnDeActivate);
    comm.Close();
    EXPECT_EQ(deactivated.size(), 1);
    EXPECT_FALSE(comm.Connected());
    EXPECT_EQ(comm.Write("x"), 0);
}

TEST(TMyComm, Properties) {
    TMyComm comm;
    EXPECT_EQ(comm.BaudRate(), TMyComm::BR___9600);
    EXPECT_EQ(comm.ComNo(), "Com1");
    EXPECT_EQ(comm.BufferLen(), 300);
    comm.setStandDefaults();
    EXPECT_EQ(comm.BaudRate(), TMyComm::BR___4800);
    EXPECT_EQ(comm.ByteSize(), 8);
    EXPECT_EQ(comm.Parity(), TMyComm::paNone);
    EXPECT_EQ(comm.StopBits(), TMyComm::SB_ONESTOPBIT);
    EXPECT_EQ(comm.ReadTimeout(), 1000);
    EXPECT_EQ(comm.WriteTimeout(), 1000);
    // Indexes outside the rate table, here 15 and -1, fall back to 9600.
    const struct {
        int rate, bits;
    } rates[] = {{TMyComm::BR____110, 110},
                 {TMyComm::BR___4800, 4800},
                 {TMyComm::BR__14400, 14400},
                 {TMyComm::BR__19200, 19200},
                 {TMyComm::BR_256000, 256000},
                 {15, 9600},
                 {-1, 9600}};
    for (const auto& r : rates)
        EXPECT_EQ(TMyComm::baudRateBits(r.rate), r.bits) << r.rate;
}

TEST_F(PtyComm, SecondOpenerOfTheDeviceIsRefusedUnderAnyName) {
    comm_.Open();
    ASSERT_TRUE(comm_.Connected());
    EXPECT_FALSE(comm_.Busy());
    // The link is a second path to the same device, so the refusal has to follow the device and
    // not the spelling of its name.
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("stand"));
    ASSERT_TRUE(QFile::link(path_, link));
    for (const QString& name : {link, path_}) {
        TMyComm second;
        second.setStandDefaults();
        second.SetComNo(name);
        second.Open();
        EXPECT_FALSE(second.Connected()) << name.toStdString();
        EXPECT_TRUE(second.Busy()) << name.toStdString();
    }
    // Once the first lets go, the link opens the device.
    comm_.Close();
    TMyComm second;
    second.SetComNo(link);
    second.Open();
    EXPECT_TRUE(second.Connected());
    EXPECT_FALSE(second.Busy());
}
