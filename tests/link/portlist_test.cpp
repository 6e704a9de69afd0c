// The port dialog's list: fallback names, the remembered port's selection, the typed device
// path and what OK applies.

#include "core/link/portlist.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace provixm::link {
namespace {

TEST(PortList, NoListedPortGivesSixteenNamesOfThePlatformsFirstPorts) {
    const QStringList fallback = PortList::FallbackPorts();
    ASSERT_EQ(fallback.size(), 16);
#ifdef Q_OS_WIN
    EXPECT_EQ(fallback.first(), "COM1");
    EXPECT_EQ(fallback.last(), "COM16");
#else
    EXPECT_EQ(fallback.first(), "ttyS0");
    EXPECT_EQ(fallback.last(), "ttyS15");
#endif
    EXPECT_EQ(PortList::Items({}), fallback);
    EXPECT_EQ(PortList::Items({"ttyUSB1", "ttyACM0"}), QStringList({"ttyUSB1", "ttyACM0"}));
}

TEST(PortList, TheLastExactMatchIsSelected) {
    const QStringList items = {"ttyS0", "ttyUSB0", "ttyS0", "TTYUSB1"};
    struct Case {
        const char* remembered;
        int index;
    };
    const Case cases[] = {
        {"ttyS0", 2},    // twice listed: the last one
        {"ttyUSB0", 1},  // once listed
        {"ttyusb1", -1}, // case counts
        {"ttyUSB9", -1}, // gone
        {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortList::SelectedIndex(items, c.remembered), c.index) << c.remembered;
        const PortList::Choice choice = PortList::Choose(items, c.remembered);
        EXPECT_EQ(choice.index, c.index) << c.remembered;
        EXPECT_FALSE(choice.pathChosen) << c.remembered;
        EXPECT_TRUE(choice.path.isEmpty()) << c.remembered;
    }
}

TEST(PortList, ARememberedDevicePathIsChosenWhileTheDeviceExists) {
    QTemporaryFile device;
    ASSERT_TRUE(device.open());
    const QString present = device.fileName();
    const QString gone = present + "-gone";
    const QStringList items = {"ttyS0", "ttyS1"};

    const PortList::Choice there = PortList::Choose(items, present);
    EXPECT_EQ(there.index, -1);
    EXPECT_EQ(there.path, present);
    EXPECT_TRUE(there.pathChosen);

    const PortList::Choice missing = PortList::Choose(items, gone);
    EXPECT_EQ(missing.index, -1);
    EXPECT_EQ(missing.path, gone); // shown for retyping, but not chosen
    EXPECT_FALSE(missing.pathChosen);

    // A listed name wins over the path field, even when it is written as a path.
    EXPECT_EQ(PortList::Choose({present}, present).index, 0);
    EXPECT_FALSE(PortList::Choose({present}, present).pathChosen);
}

TEST(PortList, OkAppliesTheSelectedItemOrTheChosenPathOrNothing) {
    const QStringList items = {"ttyS0", "ttyS1"};
    struct Case {
        int index;
        bool pathChosen;
        const char* path;
        const char* applied;
    };
    const Case cases[] = {
        {1, false, "", "ttyS1"},
        {0, false, "/dev/pts/7", "ttyS0"},
        {-1, true, " /dev/pts/7 ", "/dev/pts/7"},
        {-1, true, "   ", ""},         // an empty path is no choice
        {-1, false, "/dev/pts/7", ""}, // a path shown but not chosen
        {-1, false, "", ""},           // nothing selected: OK does nothing
        {5, false, "", ""},            // no such item
    };
    for (const Case& c : cases)
        EXPECT_EQ(PortList::Chosen(items, c.index, c.pathChosen, c.path), c.applied)
            << c.index << " " << c.pathChosen << " '" << c.path << "'";
}

} // namespace
} // namespace provixm::link
