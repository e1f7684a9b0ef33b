#!/usr/bin/env bash
# Installs the Debian packages Somatrix needs to build, test and run, skipping those present.
# (mosquitto: the tests start brokers of their own on free ports, never the system service.)
# Usage: scripts/install-deps.sh [--gui|--test]   (--gui adds what running the windows under Xvfb
# needs; --test adds to that what the test suite's accessibility bus checks run: the AT-SPI bus,
# a private D-Bus session and pyatspi for the system's Python)
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-serialport-dev libgl1-mesa-dev
          libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev fonts-noto-cjk
          qt6-svg-dev ccache qt6-translations-l10n libedf-dev libssl-dev
          poppler-utils mosquitto mosquitto-clients libmosquitto-dev nlohmann-json3-dev
          python3-mne)
if [[ "${1:-}" == "--gui" || "${1:-}" == "--test" ]]; then
    packages+=(xvfb xauth imagemagick)
fi
if [[ "${1:-}" == "--test" ]]; then
    packages+=(at-spi2-core dbus-daemon python3-pyatspi)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
