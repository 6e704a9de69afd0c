// The stand's text conversions on arbitrary bytes: display code decoding, reading numbers
// (a text that is accepted always gives a finite value), and a number written for a command
// reads back as itself within the 7 significant digits it is written with.

#include "core/link/conversions.h"

#include <QByteArray>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace provixm::link;

namespace {

void fail(const char* what, const QByteArray& text) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, text.toHex(' ').constData());
    std::abort();
}

void checkRead(const QByteArray& text) {
    const std::optional<double> v = StandToFloat(text);
    if (v && !std::isfinite(*v))
        fail("StandToFloat gave a value that is not finite", text);
}

void checkRoundTrip(double x) {
    if (!std::isfinite(x))
        return;
    const QByteArray text = FloatToStand(x);
    const std::optional<double> back = StandToFloat(text);
    checkRead(text);
    // Beyond 32 bits a whole number cannot be read back: the reader refuses it.
    if (std::fabs(x) >= 2.1e9)
        return;
    if (!back)
        fail("FloatToStand wrote a text StandToFloat refuses", text);
    if (std::fabs(*back - x) > std::fabs(x) * 1e-6 + 1e-7)
        fail("FloatToStand does not read back as its number", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray decoded = DecodeIndicator(bytes);
    if (decoded.contains('\0'))
        fail("DecodeIndicator passed a 0 byte", bytes);
    checkRead(bytes);
    checkRead(decoded);
    checkRead(MoveMinusToEnd(decoded));
    EncodeCommand(bytes);

    if (size >= sizeof(double)) {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        checkRoundTrip(x);
    }
    // Texts the stand writes are read back by the program as well.
    if (const std::optional<double> v = StandToFloat(decoded))
        checkRoundTrip(*v);
    return 0;
}
