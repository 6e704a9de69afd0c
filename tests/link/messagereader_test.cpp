/*
 * Feeds byte streams one byte at a time to a MessageReader and compares the listed outcomes with a
 * table. The cases cover where a message starts and ends, which bytes are left out of the payload,
 * and how the reader finds the next message after an over-long one.
 */
#include "core/link/messagereader.h"

#include <gtest/gtest.h>
#include <vector>

using provixm::link::MessageReader;

namespace {

// Feeds a stream and lists what came out: "type:payload" per message, "drop:type" per drop.
std::vector<QByteArray> readAll(const QByteArray& stream) {
    // A new reader per stream keeps a half-read message of one case from leaking into the next.
    MessageReader reader;
    std::vector<QByteArray> out;
    for (char b : stream) {
        switch (reader.feed(b)) {
        case MessageReader::Outcome::Complete:
            // The type is the first byte minus '0', so "Y" (89) gives 41, ":" (58) gives 10 and a
            // 0 byte gives -48.
            out.push_back(QByteArray::number(reader.message().type) + ":" +
                          reader.message().payload);
            break;
        case MessageReader::Outcome::Dropped:
            out.push_back("drop:" + QByteArray::number(reader.message().type));
            break;
        case MessageReader::Outcome::None:
            break;
        }
    }
    return out;
}

// The length is passed because the streams contain 0 bytes, at which a plain C string would end.
// It leaves out the literal's own terminator.
QByteArray bytes(const char* s, int n) {
    return QByteArray(s, n);
}

} // namespace

TEST(MessageReader, Framing) {
    const QByteArray longPayload(MessageReader::MaxPayload, 'a');
    const struct {
        const char* name;
        QByteArray stream;
        std::vector<QByteArray> out;
    } cases[] = {
        {"one message", bytes("8ab\0", 4), {"8:ab"}},
        {"empty payload", bytes("8\0", 2), {"8:"}},
        {"type bytes", bytes("0x\0:x\0;x\0<x\0", 12), {"0:x", "10:x", "11:x", "12:x"}},
        {"Y dropped from payload", bytes("8YaYYbY\0", 8), {"8:ab"}},
        {"Y as type byte is kept", bytes("Y1\0", 3), {"41:1"}},
        {"back to back",
         bytes("8a\0<7\0"
               "9\0",
               8),
         {"8:a", "12:7", "9:"}},
        {"incomplete message waits", bytes("8ab", 3), {}},
        {"0 byte as type starts a message", bytes("\0a\0", 3), {"-48:a"}},
        {"payload at the limit", "8" + longPayload + bytes("\0", 1), {"8:" + longPayload}},
        {"Y does not count to the limit",
         "8" + longPayload + QByteArray(40, 'Y') + bytes("\0", 1),
         {"8:" + longPayload}},
        {"over-long payload dropped, next message read",
         "8" + longPayload + "bcd" + bytes("\0", 1) + bytes("<7\0", 3),
         {"drop:8", "12:7"}},
        {"skipping ends at the next 0 byte only",
         "8" + longPayload + "b" + bytes("<7", 2) +
             bytes("\0"
                   "8x\0",
                   4),
         {"drop:8", "8:x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAll(c.stream), c.out) << c.name;
}
