#!/usr/bin/env bash
# The live channels window at every sensor's full rate, on a virtual display: `somatrix --demo
# --channels LIST --stats` opens 多通道测量…, ticks the sensors on their own simulated ports,
# starts, and reports over SECONDS of measuring the whole process's CPU time per second of wall
# time beside the simulated sensors' own share, each channel's paints per second and columns
# walked per paint, and the delay from a change to the end of the paint that shows it. One
# channel (the ECG, then the heart sound, the fastest sensor) against four (ECG, pulse, heart
# sound at 2000 samples a second, EMG at 1000): the four's CPU over the one's is printed.
# Usage: bench/session_window_bench.sh [build folder] [seconds] [runs]   (default: build/, 20, 1)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-20}
runs=${3:-1}
quit=$((seconds + 2))
figure() { awk -v k="$1" '$1 == k {print $2}'; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
declare -A cpu
for list in CE B1 CE,CA,B1,C6; do
    for ((r = 1; r <= runs; ++r)); do
        echo "== channels $list (run $r), load average $(cut -d' ' -f1-3 /proc/loadavg)"
        out=$(HOME=$home xvfb-run -a -s '-screen 0 1400x900x24' "$build/src/somatrix" --demo \
            --sensors "$list" --channels "$list" --stats --quit-after "$quit" 2>/dev/null)
        echo "$out" | sed 's/^/  /'
        cpu[$list]=$(figure cpu_percent_without_sensors <<<"$out")
    done
done
awk -v four="${cpu[CE,CA,B1,C6]}" -v ecg="${cpu[CE]}" -v hs="${cpu[B1]}" 'BEGIN {
    printf "four channels / one ECG channel: %.2f\n", four / ecg
    printf "four channels / one heart-sound channel: %.2f\n", four / hs }'
