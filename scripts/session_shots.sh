#!/usr/bin/env bash
# Pictures of the whole screen at 1024x768 and 1366x768, in two looks (the default 214 and the
# dark Office 2007 black, 216), on a virtual display with a window manager (openbox) so that the
# title bar takes its room as on a desktop: the live channels of four sensors (ECG, pulse, heart
# sound, respiration) measuring in the demo. Look at them: four channels whole, and the window's
# status bar at the bottom edge.
# Usage: scripts/session_shots.sh [output folder]   (after scripts/build.sh; needs Xvfb,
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
settings="$home/.config/应用程序向导生成的本地应用程序"
mkdir -p "$settings"
for size in 1024x768 1366x768; do
    start_screen "$size" "$home"
    for look in 214 216; do
        printf '[General]\nApplicationLook=%s\n' "$look" >"$settings/Somatrix.conf"
        DISPLAY=$display HOME=$home build/src/somatrix --demo --channels CE,CA,B1,CC \
            --quit-after 16 >/dev/null 2>&1 &
        app=$!
        # The scan of every port first (its ports are asked together, about 2.5 s), then about
        # 10 s of measuring before the program quits.
        sleep 14
        DISPLAY=$display import -window root "$out/channels_${size}_$look.png"
        wait "$app" || true
    done
    stop_screen
done
ls "$out"/channels_*.png
