#!/usr/bin/env python3
"""The demo's closing words: what the system holds now.

Arguments: the output of `kavroctl status --json`, how many SetInputMode reports the
panel stand-in received, and the driver stand-in's settings record in hex. kavroctl tells
what the service, the tray program and the hive know; the stand-ins tell what reached the
hardware.
"""
import json
import struct
import sys


def held_by_driver(record, calibration):
    """The driver's own record has calibration on, at that size, with those ratios."""
    if len(record) != 36 or not calibration.get("valid"):
        return False
    switch = record[1]
    width, height = struct.unpack_from("<HH", record, 2)
    ratio_x, _, ratio_y, _ = struct.unpack_from("<iiii", record, 8)
    # The driver keeps ratios in thousandths, cut rather than rounded.
    return (switch == 1 and f"{width}x{height}" == calibration.get("resolution")
            and abs(ratio_x - calibration["ratioX"] * 1000) < 1
            and abs(ratio_y - calibration["ratioY"] * 1000) < 1)


def main():
    status = json.loads(sys.argv[1])
    pushed = int(sys.argv[2] or 0)
    record = bytes.fromhex(sys.argv[3])
    panel = status.get("panel") or {}
    if not panel.get("found") or pushed == 0:
        print("no panel found on the simulated bus")
        return 1
    print(f"panel {panel.get('model')} found on the simulated bus; settings pushed: "
          f"input {status.get('inputMode')}, touch {status.get('touchMode')}")
    calibration = status.get("calibration") or {}
    if not calibration.get("valid"):
        print("calibration: none in force")
        return 1
    held = held_by_driver(record, calibration)
    print(f"calibration {calibration.get('resolution')}: ratio {calibration['ratioX']:.3f}/"
          f"{calibration['ratioY']:.3f}, offset {calibration['offsetX']:.1f}/"
          f"{calibration['offsetY']:.1f} px, "
          + ("held by the driver" if held else "NOT held by the driver"))
    return 0 if held else 1


if __name__ == "__main__":
    sys.exit(main())
