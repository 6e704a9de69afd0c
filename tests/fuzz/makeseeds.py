#!/usr/bin/env python3
"""Writes the seed corpus: real stand messages framed as the stand sends them."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
# Display bytes 0x3A..0x58 and the Windows-1251 character each of them shows.
SHOWN = b"ABCDEF ,-CLUPYLTR\xCF~_=*@=IRNS-\xD7H"
INVERSE = {b: b for b in range(0x30, 0x3A)}
for i, ch in enumerate(SHOWN):
    INVERSE.setdefault(ch, 0x3A + i)


def display(text: bytes) -> bytes:
    out = bytearray()
    for c in text:
        if c in INVERSE:
            out.append(INVERSE[c])
        elif (c < 0x30 or c > 0x58) and c != ord("Y"):
            out.append(c)
        else:
            raise ValueError(f"{text!r} cannot be shown")
    return bytes(out)


def frame(kind: int, text: bytes) -> bytes:
    payload = display(text) if kind <= 8 else text
    return bytes([0x30 + kind]) + payload + b"\0"


CH = "Ч".encode("cp1251")
PI = "П".encode("cp1251")
KEYS = {None: 0, b"CP": 1, b"CE": 2, b"SCEI": 3, CH + b"C1": 4, b"CC1": 5, b"CLB": 7, b"EL": 8,
        b"T": 9}


def setup(mode, kind, places=7, yes=False, key=None, pmode=0, count=3):
    return bytes([mode, kind, places | (8 if yes else 0) | 16, KEYS[key],
                  pmode | ((count - 1) << 3)])


def results(*texts):
    return b"".join(frame(8, t) for t in texts)


STANDLINK = {
    # Meter errors of an automatic verification, the reply key first.
    "errors_auto": setup(2, 0, key=b"CE") + results(b"CE") +
    results(b"C1 0.200", b"C2 -0.500", b"C3 0.400") * 3,
    "errors_adjust": setup(1, 2) + results(b"C1 0.200", b"C2 1.250", b"C3 -3.000"),
    "errors_manual": setup(3, 2) + results(b"C1 -0.125", b"C2 0.000 T", b"C3 12.5"),
    # Error codes of the places and of the stand.
    "err_codes": setup(2, 2, yes=True) + results(b"ERR5 C1", b"ERR7 C2", b"ERR CC1", b"ERR1"),
    "err_overload": setup(2, 2, yes=True) + results(b"ERR3", b"ERR9", b"ERR2 C3"),
    # The stand's mode report and the flags it names.
    "mode_report": setup(0, 0) + frame(12, b"\x07") + frame(12, b"\x02") +
    results(b"SCEI", b"CEI", b"SPS", b"SIS"),
    # Sensitivity and creep markers to the end marker.
    "sensitivity": setup(2, 0, key=CH + b"C1", pmode=1) + results(CH + b"C1") +
    results(CH + b"C1 Z", CH + b"C2 Z", CH + b"C1 [", CH + b"C1 " + PI + b"P",
            CH + b"C3 E"),
    "creep": setup(2, 0, key=b"CC1", pmode=2) + results(b"CC1") +
    results(b"CC1 Z", b"CC2 [", b"CC2 ERR", b"CC3 E"),
    # A counting device test: energy counted up to the end marker.
    "energy": setup(2, 0, key=b"EL", pmode=3, yes=True) + results(b"EL") +
    results(b"=0.2", b"=250.0", b"E500.0"),
    # Single values: power, calibration and the calibrator's marked reply.
    "single_values": setup(1, 1) + results(b"287.50", b"-12.25", b"0"),
    "calibrator": setup(1, 7, key=b"CLB") + results(b"CLB") + results(b"P1.0005", b"P-0.25"),
    # A garbled stretch past the payload limit, then a good result.
    "garbled": setup(2, 2) + b"8" + b"1" * 1100 + b"\0" + results(b"C1 0.300"),
    "rerequest": setup(2, 2, key=b"T") + results(b"C1 0.100 T", b"T"),
}

CONVERSIONS = {
    "error_text": display(b"C1 -0.125"),
    "plain_number": b"0.200",
    "minus_end": b"0.5-",
    "comma": b"1,25",
    "int32": b"-2147483648",
    "long_fraction": b"0.000000001",
    "double_bits": struct.pack("<d", 57.7),
    "energy": display(b"E500.0"),
}


def write(folder, seeds):
    path = HERE / "corpus" / folder
    path.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (path / name).write_bytes(data)


write("standlink", STANDLINK)
write("conversions", CONVERSIONS)
