#!/usr/bin/env bash
# Builds Siren City with its tests and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
ctest --preset release -j "${SIREN_JOBS:-$(nproc)}"
