# Sourced by the accessibility bus scripts: leaves with status 77 (a skip for ctest) and says
# what is missing when the tools to run the program on a virtual display with the AT-SPI bus
# are not there (scripts/install-deps.sh --test installs them), or the program is not built.
# Expects $program, the path of the somatrix executable.
missing=()
command -v xvfb-run >/dev/null 2>&1 || missing+=("xvfb-run (xvfb, xauth)")
command -v dbus-run-session >/dev/null 2>&1 || missing+=("dbus-run-session (dbus-daemon)")
[[ -x /usr/libexec/at-spi-bus-launcher ]] || missing+=("at-spi-bus-launcher (at-spi2-core)")
# pyatspi is installed for the system's Python only.
/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1 || missing+=("pyatspi (python3-pyatspi)")
[[ -x "$program" ]] || missing+=("$program (build it first)")
if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Skipped: the accessibility bus check needs ${missing[*]}."
    exit 77
fi
