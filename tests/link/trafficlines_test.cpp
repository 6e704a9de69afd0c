/*
 * Pins the exact text of the traffic log lines for received messages and transmitted commands,
 * including empty parts and Cyrillic keys that arrive as CP1251 bytes.
 */
#include "core/link/cp1251.h"
#include "core/link/trafficlines.h"

#include <gtest/gtest.h>

using namespace provixm::link;

TEST(TrafficLines, MessageLineIsTypeDashPayload) {
    EXPECT_EQ(MessageTrafficLine(12, "7"), "12-7");
    EXPECT_EQ(MessageTrafficLine(8, cp1251("1:0.123")), "8-1:0.123");
    EXPECT_EQ(MessageTrafficLine(3, QByteArray()), "3-");
    // Cyrillic keys of the stand read back as the operator knows them.
    EXPECT_EQ(MessageTrafficLine(8, cp1251("ЧC1")), QString::fromUtf8("8-ЧC1"));
}

TEST(TrafficLines, TransmitLineShowsCommandAndAwaitedKey) {
    // With no awaited key the line still ends in the two spaces after the dashes.
    EXPECT_EQ(TransmitTrafficLine(">", ""), "--------  >  ---  ");
    EXPECT_EQ(TransmitTrafficLine(cp1251("U230.0"), cp1251("CE")), "--------  U230.0  ---  CE");
}
