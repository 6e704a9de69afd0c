/*
 * Splits the byte stream into messages with a three-state machine that keeps its place between
 * calls.
 */
#include "messagereader.h"

namespace provixm::link {

MessageReader::Outcome MessageReader::feed(char byte) {
    switch (state_) {
    case State::ExpectType:
        message_.type = int(static_cast<unsigned char>(byte)) - 0x30;
        message_.payload.clear();
        state_ = State::Payload;
        return Outcome::None;
    case State::Payload:
        if (byte == 0) {
            state_ = State::ExpectType;
            return Outcome::Complete;
        }
        // Tested before the length, so "Y" bytes do not count towards MaxPayload.
        if (byte == 'Y')
            return Outcome::None;
        // The 1025th payload byte ends up here; Dropped is reported once and the rest is skipped
        // silently.
        if (message_.payload.size() >= MaxPayload) {
            message_.payload.clear();
            state_ = State::Skipping;
            return Outcome::Dropped;
        }
        message_.payload.append(byte);
        return Outcome::None;
    case State::Skipping:
        if (byte == 0)
            state_ = State::ExpectType;
        return Outcome::None;
    }
    return Outcome::None;
}

} // namespace provixm::link
