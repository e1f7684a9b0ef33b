#!/usr/bin/env bash
# A class of real recorders against one Mosquitto broker: STATIONS `somatrix-cli record
# --publish` processes, each on a simulated ECG of its own (one somatrix-sim a station, since a
# simulator serves one sensor of a type), recording SECONDS and publishing status, live readings
# and the result. The teacher listens twice: the class model in a process of its own
# (class_bench --listen), which notes when each result reaches it, and `somatrix-cli class`.
# Reported: the time from each result's publication (the recorder's own clock as it queues it)
# to the teacher's model, the CPU (user + sys) of both teachers, of the recorders and of the
# simulators, and the load average. Exits 1 when a result is missing.
# Usage: bench/class_stations.sh [build folder] [stations] [seconds]   (default: build, 40, 60)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
stations=${2:-40}
seconds=${3:-60}
cli=$build/src/somatrix-cli
sim=$build/sim/somatrix-sim
listen=$build/bench/class_bench
tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# CPU seconds (user + sys) of a running process, from /proc.
cpu_of() {
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.3f", ($14 + $15) / hz }' "/proc/$1/stat"
}

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\nmax_queued_messages 10000\n' "$port" \
    >"$tmp/mosquitto.conf"
[[ $(id -u) -eq 0 ]] && echo "user root" >>"$tmp/mosquitto.conf"
mosquitto -c "$tmp/mosquitto.conf" 2>"$tmp/broker.err" &
broker_pid=$!
pids+=("$broker_pid")
url=mqtt://127.0.0.1:$port

sim_pids=()
for k in $(seq "$stations"); do
    "$sim" --sensors CE --seed "$k" --link "$tmp/tty$k" >/dev/null 2>"$tmp/sim$k.err" &
    sim_pids+=("$!")
    pids+=("$!")
done
for _ in $(seq 200); do
    ready=$(find "$tmp" -maxdepth 1 -name 'tty*' | wc -l)
    [[ $ready -ge $stations ]] && break
    sleep 0.05
done

listen_seconds=$((seconds + 20))
"$listen" --listen "$url" 7A "$listen_seconds" >"$tmp/teacher" &
teacher_pid=$!
(
    TIMEFORMAT='%3U %3S'
    { time "$cli" class --broker "$url" --class 7A --seconds "$listen_seconds" \
        >"$tmp/class.out" 2>&1; } 2>"$tmp/class.cpu"
) &
class_pid=$!
sleep 1

load_start=$(cut -d' ' -f1-3 /proc/loadavg)
record_pids=()
for k in $(seq "$stations"); do
    (
        TIMEFORMAT='%3U %3S'
        { time "$cli" record --port "$tmp/tty$k" --sensor CE --seconds "$seconds" \
            --edf "$tmp/s$k.edf" --stats --publish "$url" --class 7A --station "S$k" \
            --outbox "$tmp/outbox$k" >"$tmp/record$k.out" 2>"$tmp/record$k.err"; } \
            2>"$tmp/record$k.cpu"
    ) &
    record_pids+=("$!")
done
sleep $((seconds / 2))
load_mid=$(cut -d' ' -f1-3 /proc/loadavg)
failed=0
for pid in "${record_pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
sim_cpu=0
for pid in "${sim_pids[@]}"; do
    sim_cpu=$(awk -v a="$sim_cpu" -v b="$(cpu_of "$pid")" 'BEGIN { printf "%.3f", a + b }')
done
wait "$teacher_pid" "$class_pid" || true

record_cpu=$(cat "$tmp"/record*.cpu | awk '{ sum += $1 + $2 } END { printf "%.3f", sum }')
class_cpu=$(awk '{ printf "%.3f", $1 + $2 }' "$tmp/class.cpu")
teacher_cpu=$(awk '$1 == "teacher_cpu" { print $2 }' "$tmp/teacher")
# Publication to arrival, per result: the recorder's "stat class_result_queued" against the
# teacher's "arrived S<k> s<k>.edf".
for k in $(seq "$stations"); do
    queued=$(awk '$2 == "class_result_queued" { print $3 }' "$tmp/record$k.out")
    arrived=$(awk -v s="S$k" -v f="s$k.edf" '$1 == "arrived" && $2 == s && $3 == f { print $4 }' \
        "$tmp/teacher")
    if [[ -n $queued && -n $arrived ]]; then
        awk -v a="$arrived" -v q="$queued" 'BEGIN { printf "%.1f\n", 1000 * (a - q) }'
    else
        echo missing
    fi
done >"$tmp/latency"
missing=$(grep -c missing "$tmp/latency" || true)
grep -v missing "$tmp/latency" | sort -n >"$tmp/latency.sorted" || true
n=$(wc -l <"$tmp/latency.sorted")
pick() { [[ $n -gt 0 ]] && sed -n "$(awk -v n="$n" -v p="$1" 'BEGIN { i = int(p * n) + 1; print (i > n ? n : i) }')p" "$tmp/latency.sorted" || echo nan; }
dropped=$(cat "$tmp"/record*.out | awk '$1 == "stat" && $2 == "dropped_bytes" { sum += $3 } END { print sum + 0 }')
gaps=$(cat "$tmp"/record*.out | awk '$1 == "stat" && $2 == "gaps" { sum += $3; if ($3 > 0) n++ } END { printf "%d (in %d recordings)", sum, n }')
stations_seen=$(grep -c '^station ' "$tmp/class.out" || true)
results_seen=$(grep -c '^result ' "$tmp/class.out" || true)

echo "stations $stations (recorders failed: $failed), recording $seconds s each, all at once"
echo "load average at the start $load_start, halfway $load_mid, at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo "results: $n reached the teacher's model, $missing missing; somatrix-cli class saw $stations_seen stations, $results_seen results"
echo "publication to the teacher's model: median $(pick 0.5) ms, p95 $(pick 0.95) ms, max $(pick 1) ms"
awk -v c="$teacher_cpu" -v s="$listen_seconds" 'BEGIN { printf "teacher model (own process): %.3f s CPU over %d s (%.2f %% of a core)\n", c, s, 100 * c / s }'
awk -v c="$class_cpu" -v s="$listen_seconds" 'BEGIN { printf "somatrix-cli class:          %.3f s CPU over %d s (%.2f %% of a core)\n", c, s, 100 * c / s }'
awk -v c="$record_cpu" -v n="$stations" -v s="$seconds" -v d="$dropped" -v g="$gaps" 'BEGIN { printf "recorders: %.3f s CPU in all, %.2f %% of a core each; dropped bytes %d, gaps %s\n", c, 100 * c / n / s, d, g }'
awk -v c="$sim_cpu" -v n="$stations" -v s="$seconds" 'BEGIN { printf "simulators: %.3f s CPU in all (%.2f %% of a core each over the recording)\n", c, 100 * c / n / s }'
[[ $missing -eq 0 && $failed -eq 0 ]] || exit 1
