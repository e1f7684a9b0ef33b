#!/usr/bin/python3
"""Finds the live channels' accessible names on the accessibility bus: every channel plot
"通道 N：<sensor>", its values row "通道 N 数值：<sensor>" with the values as its description,
and the pulse transit time line. Run by session_names.sh while the program shows the channels.
Exit status 0 when all are there, 1 otherwise; prints what it read."""
import re
import sys
import time

import pyatspi

from bus_walk import walk


def main():
    channels = int(sys.argv[1]) if len(sys.argv) > 1 else 2
    deadline = time.time() + 40
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        names = {}
        for app in desktop:
            if app is None or "somatrix" not in (app.name or "").lower():
                continue
            for node in walk(app):
                names[node.name] = node.description
        plots = [n for n in names if re.fullmatch(r"通道 \d：.+", n or "")]
        rows = [n for n in names if re.fullmatch(r"通道 \d 数值：.+", n or "")]
        ptt = [names[n] for n in names if n == "脉搏传导时间"]
        if len(plots) >= channels and len(rows) >= channels and all(names[r] for r in rows) \
                and ptt and re.fullmatch(r"脉搏传导时间: \d+ ms", ptt[0] or ""):
            for n in sorted(plots) + sorted(rows):
                print(f"{n}\t{names[n]}".rstrip())
            print(f"脉搏传导时间\t{ptt[0]}")
            return 0
        time.sleep(1)
    print("not found; names seen:", sorted(n for n in names if n), file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
