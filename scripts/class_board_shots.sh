#!/usr/bin/env bash
# Pictures of "班级看板" with a class of 40 stations, on a virtual 1366x768 display with a window
# manager (openbox): a mosquitto broker on a free localhost port, 40 simulated stations that
# publish their status, a live heart rate every second and two results each (rest, then
# exercise), and the window opened on the board. One picture early (statuses and live values),
# one after the results. Look at them: every row readable, the chart's points and class mean,
# the refused count (three junk messages are sent on purpose).
# Usage: scripts/class_board_shots.sh [output folder]   (after scripts/build.sh; needs Xvfb,
# openbox, ImageMagick's import, mosquitto and mosquitto_pub)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/virtual_screen.sh
out=${1:-${TMPDIR:-/tmp}/somatrix-shots}
mkdir -p "$out"
for tool in Xvfb openbox import mosquitto_pub; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
broker=$(command -v mosquitto || echo /usr/sbin/mosquitto)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\n' "$port" >"$work/broker.conf"
"$broker" -c "$work/broker.conf" >"$work/broker.log" 2>&1 &
pids+=($!)
sleep 1
class=7B
pub() { mosquitto_pub -h 127.0.0.1 -p "$port" -q 1 "$@"; }
now() { date -u +%Y-%m-%dT%H:%M:%SZ; }

# The teacher's settings: broker and class, no station of its own.
home="$work/home"
conf="$home/.config/应用程序向导生成的本地应用程序"
mkdir -p "$conf"
printf '[ClassData]\nBroker=mqtt://127.0.0.1:%s\nClass=%s\nStation=\nTls=false\n' "$port" "$class" \
    >"$conf/Somatrix.conf"

# 40 stations: a retained status each (a few idle, one offline), then a live rate every second.
station() { printf 'Gruppe%02d' "$1"; }
rest() { echo $((62 + ($1 * 7) % 23)); }
for i in $(seq 1 40); do
    s=$(station "$i")
    state=measuring
    sensors='["CE"]'
    ((i % 9 == 0)) && state=idle
    ((i % 5 == 0)) && sensors='["CE","CA"]'
    ((i == 17)) && state=offline
    pub -r -t "somatrix/$class/$s/status" \
        -m "{\"station\":\"$s\",\"state\":\"$state\",\"sensors\":$sensors,\"version\":\"1.0\",\"time\":\"$(now)\"}"
    if [[ $state == measuring ]]; then
        (while true; do
            echo "{\"time\":\"$(now)\",\"sensor\":\"CE\",\"hr\":$(($(rest "$i") + RANDOM % 5))}"
            sleep 1
        done) | mosquitto_pub -h 127.0.0.1 -p "$port" -t "somatrix/$class/$s/live" -l &
        pids+=($!)
    fi
done

start_screen 1366x768 "$home"
pids+=("$screen_wm" "$screen_xvfb")
DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config build/src/somatrix --class-board \
    --quit-after 40 >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
sleep 6
DISPLAY=$display import -window root "$out/class_board_live_1366x768.png"
started=$(date +%s)
cpu_start=$(awk '{print $14 + $15}' "/proc/$app/stat")

# Two recordings per station: at rest, then after exercise; and three junk messages.
for i in $(seq 1 40); do
    s=$(station "$i")
    r=$(rest "$i")
    ((i == 17)) && continue
    for kind in rest run; do
        hr=$r
        [[ $kind == run ]] && hr=$((r + 35 + (i * 13) % 40))
        pub -t "somatrix/$class/$s/result" -m "{\"station\":\"$s\",\"file\":\"ECG_$kind.edf\",\
\"start\":\"2026-12-13T10:00:00\",\"duration_s\":120,\"sensors\":[\"CE\"],\"beats\":$((hr * 2)),\
\"hr_mean\":$hr,\"hr_min\":$((hr - 6)),\"hr_max\":$((hr + 9)),\"sdnn_ms\":$((20 + i)),\
\"rmssd_ms\":$((15 + i)),\"markers\":[]}"
    done
done
pub -t "somatrix/$class/Gruppe03/live" -m '{"hr":'
pub -t "somatrix/$class/Gruppe04/live" -m '{"time":"x","sensor":"CE","hr":"fast"}'
pub -t "somatrix/$class/Gruppe05/result" -m '{"station":"Gruppe05","unknown":1}'
sleep 12
DISPLAY=$display import -window root "$out/class_board_results_1366x768.png"
# The window's processor time (user + system) while the 40 stations sent, with the load beside.
cpu_end=$(awk '{print $14 + $15}' "/proc/$app/stat")
awk -v t="$(( $(date +%s) - started ))" -v c="$(( cpu_end - cpu_start ))" \
    -v hz="$(getconf CLK_TCK)" -v load="$(cut -d' ' -f1-3 /proc/loadavg)" \
    'BEGIN { printf "window CPU %.2f s in %d s with 40 stations (load average %s)\n", c / hz, t, load }'
kill "$app" 2>/dev/null || true
ls "$out"/class_board_*.png
