#!/usr/bin/env bash
# Installs what is missing, builds everything, runs the fuzz targets briefly and the whole test
# suite. This is the command CI runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
scripts/build.sh
scripts/fuzz.sh "${SOMATRIX_FUZZ_SECONDS:-10}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300
