#pragma once

#include <QByteArray>
#include <optional>

namespace provixm::link {

// Frames the stand's byte stream: a type byte (value - 0x30), a payload, a 0 byte. "Y" bytes
// are dropped from payloads. A payload that grows past MaxPayload bytes without a 0 byte is a
// garbled stretch: it is dropped and every byte up to and including the next 0 byte is skipped,
// so the byte after that 0 is read as the next type byte.
class MessageReader {
public:
    static constexpr int MaxPayload = 1024;

    struct Message {
        int type = 0;
        // Raw payload without the terminating 0 byte.
        QByteArray payload;
    };

    enum class Outcome { None, Complete, Dropped };

    // Takes one byte; Complete makes message() valid until the next call.
    Outcome feed(char byte);
    const Message& message() const { return message_; }

    bool expectingType() const { return state_ == State::ExpectType; }

private:
    enum class State { ExpectType, Payload, Skipping };
    State state_ = State::ExpectType;
    Message message_;
};

} // namespace provixm::link
