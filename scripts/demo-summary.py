#!/usr/bin/env python3
"""The demo's closing words: what the system holds now, read where each part keeps it.

Arguments: KV_PREFIX, how many SetInputMode reports the panel stand-in received, and the
driver stand-in's settings record in hex.
"""
import glob
import os
import sqlite3
import struct
import sys

INPUTS = ["Standard", "HandWrite", "Pen"]
TOUCHES = ["Single", "Single2", "Dual"]
SIZE = "1920_1080"


def named(names, index):
    return names[index] if index < len(names) else str(index)


def panel_model(prefix):
    # The announcement of the device on the simulated bus carries its product string.
    for dev in sorted(glob.glob(os.path.join(prefix, "run/hid/*.dev"))):
        with open(dev, errors="replace") as f:
            for word in f.read().replace("=", " ").split():
                if word.startswith("VT-"):
                    return word
    return None


class Hive:
    def __init__(self, path):
        self.db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)

    def value(self, path, name):
        row = self.db.execute(
            "SELECT data FROM reg_value WHERE path = ? COLLATE NOCASE AND name = ? COLLATE NOCASE",
            (path, name)).fetchone()
        if row is None:
            return None
        return row[0].rstrip("\0") if isinstance(row[0], str) else row[0]


def main():
    prefix, pushed, record = sys.argv[1], int(sys.argv[2] or 0), bytes.fromhex(sys.argv[3])
    if len(record) != 36:
        sys.exit("the driver's settings record is not 36 bytes")
    model = panel_model(prefix)
    if model is None or pushed == 0:
        print("no panel found on the simulated bus")
        return 1
    hive = Hive(os.path.join(prefix, "user/registry.db"))
    key = "SOFTWARE\\KAVRO\\Corvane\\Setting\\" + model
    mode = int(hive.value(key, "InputMode") or 32)
    print(f"panel {model} found on the simulated bus; settings pushed: input "
          f"{named(INPUTS, mode & 15)}, touch {named(TOUCHES, (mode >> 4) & 15)}")
    names = ("CalibRatioX", "CalibRatioY", "CalibOffsetX", "CalibOffsetY")
    stored = [hive.value(key + "\\" + SIZE, n) for n in names]
    if None in stored:
        print(f"calibration {SIZE.replace('_', 'x')}: none stored")
        return 1
    rx, ry, ox, oy = (float(v) for v in stored)
    switch = record[1]
    width, height = struct.unpack_from("<HH", record, 2)
    drx, dox, dry, doy = struct.unpack_from("<iiii", record, 8)
    # The driver keeps the ratio in thousandths, cut rather than rounded.
    held = (switch == 1 and (width, height) == (1920, 1080)
            and abs(drx - rx * 1000) < 1 and abs(dry - ry * 1000) < 1)
    where = "held by the driver" if held else f"NOT held by the driver (it has {drx}/{dry})"
    print(f"calibration {width}x{height}: ratio {rx:.3f}/{ry:.3f}, "
          f"offset {ox:.1f}/{oy:.1f} px, {where}")
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
