#!/usr/bin/env bash
# The live channels' accessible names through the accessibility bus: a private D-Bus session with
# the AT-SPI bus, the demo measuring ECG and pulse as a live session on a virtual display, and
# session_names.py reading the names from the bus. Needs Xvfb (xvfb-run), at-spi2-core,
# dbus-run-session (dbus-daemon) and python3-pyatspi; without them it says so and exits with 77 (skipped).
# Usage: tests/accessibility/session_names.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
here=$(pwd)
program=$build/src/somatrix
source tests/accessibility/bus_tools.sh
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home xvfb-run -a -s '-screen 0 1366x768x24' dbus-run-session -- bash -c "
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    sleep 1
    QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 '$(realpath "$program")' --demo --sensors CE,CA \
        --channels CE,CA --quit-after 45 >/dev/null 2>&1 &
    app=\$!
    status=0
    /usr/bin/python3 '$here/tests/accessibility/session_names.py' 2 || status=1
    kill \$app 2>/dev/null || true
    exit \$status"
