#!/usr/bin/env bash
# Builds Siren City if needed and starts it: a window where a display exists, the headless demo otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release >&2
exe=build/release/app/siren-city
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
else
  exec "$exe" --headless --demo "$@"
fi
