#!/usr/bin/env bash
# Builds Siren City if needed and starts it. The desktop window is not built yet, so for now this plays the
# headless demo (a job from call to reward, with its timeline on the terminal) wherever it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release >&2
exec build/release/app/siren-city --headless --demo "$@"
