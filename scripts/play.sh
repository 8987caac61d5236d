#!/usr/bin/env bash
# Builds Siren City if needed and starts it: in a window where a display exists (DISPLAY or WAYLAND_DISPLAY),
# otherwise it says so and plays the headless demo (a job from call to reward, its timeline on the terminal).
# Extra arguments go to the game (for example --window 1920x1080, --fullscreen or --headless --demo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release >&2
exec build/release/app/siren-city "$@"
