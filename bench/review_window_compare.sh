#!/usr/bin/env bash
# The review window on an ECG review file side by side with numpy.fromfile of the same file: a
# 24-hour recording (17.28 M samples, ~112 000 beats) and a 30-day one (518 M samples, 1.04 GB).
# Each run is a fresh process: ours opens the file in a review display of 1244 x 700 and paints
# all of it with every overlay (first view; the beats are still being found off the window's
# thread), then waits for the beats (beats shown); numpy reads the file into an array. The two
# alternate and the medians and their ratio are printed; then one run times the wheel zoom and
# overview pan steps with every overlay shown (beat ticks, heart-rate band, an annotation tick at
# every beat, statistics, rulers, overview). Goals: first view <= 3x numpy, every step < 16 ms.
# The files are written into a temporary folder and removed at the end.
# Usage: bench/review_window_compare.sh [build folder] [repetitions] [days...]  (default 1 and 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
reps=${2:-7}
shift $(($# < 2 ? $# : 2))
lengths=("$@")
[[ ${#lengths[@]} -gt 0 ]] || lengths=(1 30)
cmake --build "$build" --target review_window_bench >/dev/null
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d "${TMPDIR:-/tmp}/somatrix-window-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work

py=python3
if [[ -x /usr/bin/python3 ]] && /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
    py=/usr/bin/python3
fi
numpy_ms() {
    "$py" -c 'import sys, time, numpy as np
c, t = time.process_time(), time.perf_counter(); a = np.fromfile(sys.argv[1], dtype="<u2")
print(f"{(time.perf_counter() - t) * 1000:.2f} {(time.process_time() - c) * 1000:.2f}")' "$1"
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

bench="$build/bench/review_window_bench"
for days in "${lengths[@]}"; do
    file="$work/ecg.dat"
    "$bench" --write "$file" --days "$days"
    "$bench" --file "$file" >/dev/null  # warm the page cache
    numpy_ms "$file" >/dev/null
    for name in view beats cpu numpy numpycpu; do : >"$work/$name"; done
    for ((r = 0; r < reps; ++r)); do
        if ((r % 2 == 0)); then
            read -r _ _ _ view _ beats _ cpu _ <<<"$("$bench" --file "$file")"
            read -r nwall ncpu <<<"$(numpy_ms "$file")"
        else
            read -r nwall ncpu <<<"$(numpy_ms "$file")"
            read -r _ _ _ view _ beats _ cpu _ <<<"$("$bench" --file "$file")"
        fi
        echo "$view" >>"$work/view"
        echo "$beats" >>"$work/beats"
        echo "$cpu" >>"$work/cpu"
        echo "$nwall" >>"$work/numpy"
        echo "$ncpu" >>"$work/numpycpu"
    done
    v=$(median <"$work/view"); b=$(median <"$work/beats"); n=$(median <"$work/numpy")
    c=$(median <"$work/cpu"); nc=$(median <"$work/numpycpu")
    echo "$days day(s), $(stat -c %s "$file") bytes, $reps fresh processes each," \
        "load average $(cut -d' ' -f1 /proc/loadavg):"
    echo "  wall: first view with every overlay ${v} ms, numpy.fromfile ${n} ms;" \
        "first view / numpy = $(ratio "$v" "$n") (goal <= 3); beats shown after ${b} ms"
    echo "  processor: first view ${c} ms (all threads), numpy.fromfile ${nc} ms;" \
        "ratio $(ratio "$c" "$nc")"
    "$bench" --file "$file" --steps | tail -n +2
    rm -f "$file"
done
