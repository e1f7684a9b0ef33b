#!/usr/bin/env bash
# The cost of a session: CPU time (user + system) of the `somatrix-cli record` process over a
# fixed stretch of simulated sensors on pseudo-terminals (in bursts of BURST to 1.6 BURST ms, as
# USB bridges hand bytes over; 0: every frame as it arrives), four sensors at
# once (ECG, heart sound, EMG, pulse) against one ECG alone, with the receivers' dropped bytes
# and the bytes the simulator could not hand over. Goal: the session at most twice the CPU of
# one ECG, no dropped bytes. Exits 1 when a goal is missed.
# Usage: bench/session_cost.sh [build folder] [seconds] [burst ms]   (default: build, 30, 10)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-30}
burst=${3:-10}
cli=$build/src/somatrix-cli
sim=$build/sim/somatrix-sim
tmp=$(mktemp -d)
sim_pid=
cleanup() {
    [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

"$sim" --separate --sensors CE,B1,C6,CA --burst-ms "$burst" --clock-ppm CE:4000 --clock-ppm CA:-2000 \
    --link "$tmp/tty" >"$tmp/ports" 2>"$tmp/sim.err" &
sim_pid=$!
for _ in $(seq 100); do
    [[ $(wc -l <"$tmp/ports") -ge 4 ]] && break
    sleep 0.05
done

# Records with the given arguments; prints "CPU_SECONDS DROPPED_BYTES".
record() {
    local TIMEFORMAT='%3U %3S' cpu dropped
    { time "$cli" record "$@" --seconds "$seconds" --stats >"$tmp/out" 2>"$tmp/err" \
        || { cat "$tmp/err" >&2; return 1; }; } 2>"$tmp/cpu"
    cpu=$(awk '{ printf "%.3f", $1 + $2 }' "$tmp/cpu")
    dropped=$(awk '$1 == "stat" && $(NF - 1) == "dropped_bytes" { sum += $NF } END { print sum + 0 }' \
        "$tmp/out")
    echo "$cpu $dropped"
}

read -r one_cpu one_dropped < <(record --port "$tmp/ttyCE" --sensor CE --edf "$tmp/one.edf")
read -r four_cpu four_dropped < <(record --port "$tmp/ttyCE" --sensor CE --port "$tmp/ttyB1" \
    --sensor B1 --port "$tmp/ttyC6" --sensor C6 --port "$tmp/ttyCA" --sensor CA \
    --edf "$tmp/four.edf")
kill -INT "$sim_pid"
wait "$sim_pid" || true
sim_pid=
sim_dropped=$(grep -o '[0-9]* dropped' "$tmp/sim.err" | awk '{ sum += $1 } END { print sum + 0 }')

ratio=$(awk -v a="$four_cpu" -v b="$one_cpu" 'BEGIN { printf "%.2f", a / b }')
echo "recording $seconds s, bursts every $burst ms, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "one ECG:                               CPU ${one_cpu} s, dropped bytes ${one_dropped}"
echo "ECG + heart sound + EMG + pulse:       CPU ${four_cpu} s, dropped bytes ${four_dropped}"
echo "session / one ECG: ${ratio} (goal <= 2); bytes the simulator could not hand over: ${sim_dropped}"
awk -v r="$ratio" 'BEGIN { exit !(r <= 2) }' || exit 1
[[ $one_dropped -eq 0 && $four_dropped -eq 0 ]] || exit 1
