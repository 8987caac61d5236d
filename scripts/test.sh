#!/usr/bin/env bash
# Builds Siren City with its tests and runs the whole suite.
# SIREN_PRESET picks the preset (release by default; CI uses ci, which stops at any warning).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${SIREN_PRESET:-release}"
scripts/setup.sh "$preset"
ctest --preset "$preset" -j "${SIREN_JOBS:-$(nproc)}"
