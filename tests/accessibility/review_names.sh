#!/usr/bin/env bash
# The review rows' accessible names through the accessibility bus: an EDF+ file of an ECG and a
# pulse (written by review_names.py), opened in review on a virtual display with the AT-SPI bus
# in a private D-Bus session, and review_names.py reading "信号 1：ECG" and "信号 2：Pulse" from
# the bus. Needs the same tools as session_names.sh; without them it exits with 77 (skipped).
# Usage: tests/accessibility/review_names.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
here=$(pwd)
program=$build/src/somatrix
source tests/accessibility/bus_tools.sh
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
/usr/bin/python3 tests/accessibility/review_names.py --write "$home/two_signals.edf"
HOME=$home xvfb-run -a -s '-screen 0 1366x768x24' dbus-run-session -- bash -c "
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    sleep 1
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 '$(realpath "$program")' '$home/two_signals.edf' \
        --quit-after 45 >/dev/null 2>&1 &
    app=\$!
    status=0
    /usr/bin/python3 '$here/tests/accessibility/review_names.py' ECG Pulse || status=1
    kill \$app 2>/dev/null || true
    exit \$status"
