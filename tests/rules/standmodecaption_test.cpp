/*
 * Checks that a mode report sets both captions of a session, while a lost connection changes one
 * of them, so the two differ until the next report.
 */
#include "../data/datafixture.h"
#include "session/session.h"

namespace provixm::session {
namespace {

TEST(StandModeCaption, MainAndTestWindowsCanDiffer) {
    data::test::RecordingUi ui;
    Session s(ui);
    const QString none = QStringLiteral("  Нет связи с установкой  ");
    EXPECT_EQ(s.Lmode.Text(), none);
    EXPECT_EQ(s.TestLmode.Text(), none);
    s.ShowStandMode('5');
    const QString reactive = QStringLiteral("Режим: Реактивный - 4х. проводный  ");
    EXPECT_EQ(s.Lmode.Text(), reactive);
    EXPECT_EQ(s.TestLmode.Text(), reactive);
    // The port dialog writes the main window's caption only, without the trailing blanks.
    s.ShowNoConnection();
    // Compared with its own literal, since `none` ends in two blanks.
    EXPECT_EQ(s.Lmode.Text(), QStringLiteral("  Нет связи с установкой"));
    EXPECT_EQ(s.TestLmode.Text(), reactive);
    s.ShowStandMode('3');
    EXPECT_EQ(s.Lmode.Text(), s.TestLmode.Text());
}

} // namespace
} // namespace provixm::session
