# Sourced by the screenshot scripts: a virtual screen of a given size with a window manager
# (openbox), so that title bars take their room as on a desktop. Xvfb picks a free display
# number itself, since other virtual displays may run beside it.
#   start_screen 1024x768 HOME   sets $display and starts Xvfb and openbox
#   stop_screen                  ends both
start_screen() {
    local size=$1 home=$2 number
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
    screen_xvfb=$!
    for _ in $(seq 50); do [[ -s $number ]] && break; sleep 0.1; done
    display=":$(head -n1 "$number")"
    rm -f "$number"
    DISPLAY=$display HOME=$home openbox >/dev/null 2>&1 &
    screen_wm=$!
    sleep 1
}

stop_screen() {
    kill "$screen_wm" "$screen_xvfb" 2>/dev/null || true
    wait "$screen_wm" "$screen_xvfb" 2>/dev/null || true
}
