#!/usr/bin/env bash
# Pictures of the whole screen at 1024x768 and 1366x768 on a virtual display with a window
# manager (openbox), so that the title bar takes its room as on a desktop: the monitoring window
# measuring the simulated ECG, review of a three-minute ECG recording, and review of a
# three-minute recording of four signals stacked (ECG, pulse, heart sound, breathing) in two
# looks. Look at the bottom edge: the status bar must show whole, and so must the four rows.
# Usage: scripts/small_screen_shots.sh [output folder]   (after scripts/build.sh; needs Xvfb,
# openbox and ImageMagick's import)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/virtual_screen.sh
out=${1:-${TMPDIR:-/tmp}/somatrix-shots}
mkdir -p "$out"
for tool in Xvfb openbox import; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
review="$out/ecg_review.dat"
build/sim/somatrix-sim --write-review "$review" --minutes 3 --signal ecg >/dev/null
stacked="$out/four_signals.edf"
build/bench/review_stack_bench --write "$stacked" --hours 0.05
settings="$home/.config/应用程序向导生成的本地应用程序"
mkdir -p "$settings"
for size in 1024x768 1366x768; do
    start_screen "$size" "$home"
    DISPLAY=$display HOME=$home build/src/somatrix --demo --measure CE --quit-after 10 \
        >/dev/null 2>&1 &
    app=$!
    sleep 8
    DISPLAY=$display import -window root "$out/monitor_$size.png"
    wait "$app" || true
    DISPLAY=$display HOME=$home build/src/somatrix "$review" --quit-after 8 >/dev/null 2>&1 &
    app=$!
    sleep 6
    DISPLAY=$display import -window root "$out/review_$size.png"
    wait "$app" || true
    for look in 214 216; do
        printf '[General]\nApplicationLook=%s\n' "$look" >"$settings/Somatrix.conf"
        DISPLAY=$display HOME=$home build/src/somatrix "$stacked" --quit-after 8 >/dev/null 2>&1 &
        app=$!
        sleep 6
        DISPLAY=$display import -window root "$out/stacked_${size}_look$look.png"
        wait "$app" || true
    done
    stop_screen
done
ls "$out"/*.png
