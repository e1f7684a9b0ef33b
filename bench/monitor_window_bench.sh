#!/usr/bin/env bash
# The monitoring window at the full line rate, on a virtual display: `somatrix --stats` measures
# the fastest sensor (the heart sound: 2000 samples a second, 40 frames of 55 bytes) and reports,
# over SECONDS of measuring, the whole process's CPU time per second of wall time beside the
# simulated sensors' own share, the paints per second of the live plot and the information
# panel, the delay from a receive event to the end of the plot's next paint, and the longest
# stall of the event loop during the scan before it. Three runs: the in-process simulated port
# with one sensor and with all fourteen on the bus, and a real serial port (a pseudo-terminal
# served by somatrix-sim), which the window reads through the same serial code as a sensor.
# Then the ECG (250 samples a second) is measured twice more on the simulated port, without and
# with a waveform recording into EDF+ (`--record-edf`): the recording's own cost is the
# difference of the two CPU figures.
# First, side by side: the window measuring B1 alone and a pyqtgraph plot of the same size, rate
# and frame rate (bench/monitor_pyqtgraph_peer.py, Debian's python3-pyqtgraph and python3-pyqt6),
# in turns, PAIRS times; the peer's CPU over ours is printed for each pair and as the median.
# Both are fed alike: one wakeup per sensor frame of 50 samples (the simulated port sleeps until
# a frame has arrived; the peer's feed timer fires every 25 ms). Our samples are computed by the
# simulated sensors inside our process while the peer's are computed once beforehand, so the
# ratio is taken without the simulated sensors' CPU time (which a real sensor costs nobody); the
# ratio over our whole process, simulator included, is printed beside it.
# Usage: bench/monitor_window_bench.sh [build folder] [seconds] [pairs] [all|peer]
#        (default: build/, 30, 3, all; "peer" runs only the side-by-side pairs)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-30}
pairs=${3:-3}
which=${4:-all}
# The window closes this long after Start; the figures begin after two seconds of warm-up.
quit=$((seconds + 2))
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Debian's pyqtgraph belongs to the system interpreter, which a user's PATH may hide.
py=python3
if [[ -x /usr/bin/python3 ]] && /usr/bin/python3 -c 'import pyqtgraph' 2>/dev/null; then
    py=/usr/bin/python3
fi
figure() { awk -v k="$1" '$1 == k {print $2}'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
if "$py" -c 'import pyqtgraph' 2>/dev/null; then
    echo "== side by side: B1 alone on the simulated port, then a pyqtgraph plot alike, $pairs times"
    ratios=()
    whole=()
    for ((p = 1; p <= pairs; ++p)); do
        ours=$(xvfb-run -a -s '-screen 0 1400x900x24' "$build/src/somatrix" --demo --sensors B1 \
            --measure B1 --stats --quit-after "$quit" 2>/dev/null)
        cpu=$(figure cpu_percent_without_sensors <<<"$ours")
        fps=$(figure plot_paints_per_second <<<"$ours")
        # Builds that do not report the plot's size take PLOT_SIZE (WIDTHxHEIGHT) instead.
        w=$(figure plot_width <<<"$ours")
        h=$(figure plot_height <<<"$ours")
        [[ -n "$w" ]] || { w=${PLOT_SIZE%x*}; h=${PLOT_SIZE#*x}; }
        peer=$(xvfb-run -a -s '-screen 0 1400x900x24' "$py" bench/monitor_pyqtgraph_peer.py \
            "${w%.*}" "${h%.*}" --rate 2000 --burst 50 --fps "$fps" --seconds "$seconds" 2>/dev/null)
        pcpu=$(figure cpu_percent_process <<<"$peer")
        pfps=$(figure frames_per_second <<<"$peer")
        ratios+=("$(ratio "$pcpu" "$cpu")")
        whole+=("$(ratio "$pcpu" "$(figure cpu_percent_process <<<"$ours")")")
        echo "  pair $p: ours ${cpu} % CPU (without the simulated sensors; whole process" \
            "$(figure cpu_percent_process <<<"$ours") %), ${fps} plot paints/s," \
            "$(figure panel_paints_per_second <<<"$ours") panel paints/s, plot ${w%.*}x${h%.*};" \
            "pyqtgraph ${pcpu} % CPU, ${pfps} frames/s; pyqtgraph / ours = ${ratios[-1]}" \
            "(whole process ${whole[-1]}; load average $(cut -d' ' -f1 /proc/loadavg))"
    done
    echo "  median pyqtgraph / ours: $(printf '%s\n' "${ratios[@]}" | median)" \
        "(whole process $(printf '%s\n' "${whole[@]}" | median);" \
        "load average $(cut -d' ' -f1 /proc/loadavg))"
else
    echo "== side by side skipped: pyqtgraph is not installed (apt-get install python3-pyqtgraph python3-pyqt6)"
fi
[[ "$which" == peer ]] && exit 0

for sensors in B1 all; do
    echo "== measuring B1 on the simulated port, sensors on the bus: $sensors"
    xvfb-run -a -s '-screen 0 1400x900x24' "$build/src/somatrix" --demo --sensors "$sensors" \
        --measure B1 --stats --quit-after "$quit" 2>/dev/null
done

echo "== measuring B1 on a serial port (pseudo-terminal served by somatrix-sim)"
link=$(mktemp -u "${TMPDIR:-/tmp}/somatrix-bench-port.XXXXXX")
"$build/sim/somatrix-sim" --sensors B1 --link "$link" >/dev/null &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; rm -f "$link"' EXIT
for _ in $(seq 50); do [[ -e "$link" ]] && break; sleep 0.1; done
SOMATRIX_PORTS="$link" xvfb-run -a -s '-screen 0 1400x900x24' "$build/src/somatrix" \
    --measure B1 --stats --quit-after "$quit" 2>/dev/null

for record in "" --record-edf; do
    echo "== measuring CE ${record:-without a recording}"
    xvfb-run -a -s '-screen 0 1400x900x24' "$build/src/somatrix" --demo --sensors CE \
        --measure CE $record --stats --quit-after "$quit" 2>/dev/null
done
