#!/usr/bin/env python3
"""The peer of the monitoring window's benchmark: a pyqtgraph plot of the same size, fed at the
same sample rate in the same bursts and redrawn at the same frame rate, as a Python program
would show a live signal. The plot is set up the way pyqtgraph advises for speed: no axes, no
mouse, fixed ranges, clipping to the view and peak downsampling (one minimum and maximum per
pixel column, as our plot draws). After WARMUP seconds it measures SECONDS of CPU time per
second of wall time and prints "cpu_percent_process VALUE" and "frames_per_second VALUE".

Usage: monitor_pyqtgraph_peer.py WIDTH HEIGHT [--rate 2000] [--burst 50] [--fps 60]
       [--span SAMPLES] [--seconds 30] [--warmup 2]
"""
import argparse
import os
import sys
import time

os.environ.setdefault("PYQTGRAPH_QT_LIB", "PyQt6")  # the Qt of our window, where installed
import numpy as np  # noqa: E402
import pyqtgraph as pg  # noqa: E402
from pyqtgraph.Qt import QtCore, QtWidgets  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("width", type=int)
    parser.add_argument("height", type=int)
    parser.add_argument("--rate", type=int, default=2000, help="samples a second")
    parser.add_argument("--burst", type=int, default=50, help="samples a frame of the sensor")
    parser.add_argument("--fps", type=float, default=60.0, help="redraws a second")
    parser.add_argument("--span", type=int, default=0, help="samples across (default width*100/60)")
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--warmup", type=float, default=2.0)
    args = parser.parse_args()
    span = args.span or args.width * 100 // 60

    app = QtWidgets.QApplication(sys.argv)
    pg.setConfigOptions(antialias=False, background="k", foreground="w")
    widget = pg.PlotWidget()
    widget.resize(args.width, args.height)
    plot = widget.getPlotItem()
    plot.hideAxis("left")
    plot.hideAxis("bottom")
    plot.setMouseEnabled(False, False)
    plot.hideButtons()
    plot.setXRange(0, span, padding=0)
    plot.setYRange(0, 65535, padding=0)
    curve = plot.plot(pen=pg.mkPen("w", width=1))
    curve.setClipToView(True)
    curve.setDownsampling(auto=True, method="peak")
    widget.show()

    # A heart-sound-like test signal, computed once: bursts of a 40 Hz tone under an envelope.
    t = np.arange(args.rate * 4) / args.rate
    source = (32768 + 20000 * np.sin(2 * np.pi * 40 * t) * (np.sin(2 * np.pi * 1.2 * t) > 0.6))
    source = source.astype(np.uint16)
    ring = np.zeros(span, dtype=np.uint16)
    x = np.arange(span)
    state = {"next": 0, "fill": 0, "frames": 0}

    def receive():  # one sensor frame: BURST samples into the ring
        n = args.burst
        start = state["next"] % len(source)
        chunk = np.take(source, np.arange(start, start + n), mode="wrap")
        state["next"] += n
        ring[:-n] = ring[n:]
        ring[-n:] = chunk
        state["fill"] = min(span, state["fill"] + n)

    clock = {"due": time.perf_counter()}

    def redraw():  # on a deadline schedule, so that a fractional frame rate is kept on average
        curve.setData(x[span - state["fill"]:], ring[span - state["fill"]:])
        state["frames"] += 1
        clock["due"] = max(clock["due"] + 1 / args.fps, time.perf_counter() - 0.1)
        wait = clock["due"] - time.perf_counter()
        QtCore.QTimer.singleShot(max(0, round(wait * 1000)), QtCore.Qt.TimerType.PreciseTimer, redraw)

    feed = QtCore.QTimer()
    feed.setTimerType(QtCore.Qt.TimerType.PreciseTimer)
    feed.timeout.connect(receive)
    feed.start(max(1, round(1000 * args.burst / args.rate)))
    QtCore.QTimer.singleShot(0, redraw)

    marks = {}

    def begin():
        marks["wall"], marks["cpu"] = time.perf_counter(), time.process_time()
        state["frames"] = 0

    def end():
        wall = time.perf_counter() - marks["wall"]
        cpu = time.process_time() - marks["cpu"]
        print(f"measured_seconds {wall:.2f}")
        print(f"cpu_percent_process {100 * cpu / wall:.2f}")
        print(f"frames_per_second {state['frames'] / wall:.2f}")
        app.quit()

    QtCore.QTimer.singleShot(int(args.warmup * 1000), begin)
    QtCore.QTimer.singleShot(int((args.warmup + args.seconds) * 1000), end)
    app.exec()


if __name__ == "__main__":
    main()
