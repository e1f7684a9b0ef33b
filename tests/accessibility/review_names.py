#!/usr/bin/python3
"""The review rows on the accessibility bus.

review_names.py --write PATH   writes an EDF+ recording of 20 s: "ECG" (250/s, mV) and "Pulse"
                               (100/s), a beat every 0.8 s, the pulse 180 ms behind the R peak.
review_names.py LABEL...       finds a row named "信号 N：LABEL" for each label in order, as the
                               program shows the file in review. Exit status 0 when all are there,
                               1 otherwise; prints what it read.
"""
import math
import sys
import time

SECONDS = 20
ECG_RATE, PULSE_RATE, NOTE_BYTES = 250, 100, 60


def field(text, width):
    return text.ljust(width)[:width].encode("ascii")


def write_edf(path):
    signals = [  # label, unit, physical min/max, digital min/max, samples a record
        ("ECG", "mV", -3.2768, 3.2767, -32768, 32767, ECG_RATE),
        ("Pulse", "", 0, 4095, 0, 4095, PULSE_RATE),
        ("EDF Annotations", "", -1, 1, -32768, 32767, NOTE_BYTES // 2),
    ]
    header = (field("0", 8) + field("X X X X", 80) + field("Startdate 13-DEC-2026 X X X", 80)
              + field("13.12.26", 8) + field("10.00.00", 8)
              + field(str(256 * (len(signals) + 1)), 8) + field("EDF+C", 44)
              + field(str(SECONDS), 8) + field("1", 8) + field(str(len(signals)), 4))
    # Each header field of every signal in turn: label, transducer, unit, physical and digital
    # minimum and maximum, prefiltering, samples a record, reserved.
    columns = [(16, 0), (80, None), (8, 1), (8, 2), (8, 3), (8, 4), (8, 5), (80, None), (8, 6),
               (32, None)]
    for width, index in columns:
        for s in signals:
            value = "" if index is None else s[index]
            header += field(value if isinstance(value, str) else f"{value:g}", width)

    def since_beat(t, delay):
        d = t - 0.3 - delay
        return -1.0 if d < 0 else math.fmod(d, 0.8)

    def ecg(t):
        d = since_beat(t, 0)
        r = d - 0.8 if d > 0.4 else d
        return 0.0 if d < 0 else 1.2 * math.exp(-0.5 * (r / 0.01) ** 2)

    def pulse(t):
        d = since_beat(t, 0.18)
        x = d / 0.12
        return 1000.0 if d < 0 else 1000.0 + 2000.0 * x * x * math.exp(2.0 * (1.0 - x))

    data = bytearray()
    for second in range(SECONDS):
        for i in range(ECG_RATE):
            data += round(ecg(second + i / ECG_RATE) * 10000).to_bytes(2, "little", signed=True)
        for i in range(PULSE_RATE):
            data += round(pulse(second + i / PULSE_RATE)).to_bytes(2, "little", signed=True)
        data += f"+{second}\x14\x14\x00".encode("ascii").ljust(NOTE_BYTES, b"\x00")
    with open(path, "wb") as out:
        out.write(header + data)


def find_rows(labels):
    import pyatspi

    from bus_walk import walk

    wanted = [f"信号 {n}：{label}" for n, label in enumerate(labels, 1)]
    names = set()
    deadline = time.time() + 40
    while time.time() < deadline:
        names = set()
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and "somatrix" in (app.name or "").lower():
                names.update(node.name for node in walk(app))
        if all(name in names for name in wanted):
            print("\n".join(wanted))
            return 0
        time.sleep(1)
    print("not found:", wanted, "; names seen:", sorted(n for n in names if n), file=sys.stderr)
    return 1


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--write":
        write_edf(sys.argv[2])
        sys.exit(0)
    sys.exit(find_rows(sys.argv[1:]))
