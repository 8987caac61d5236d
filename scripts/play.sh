#!/usr/bin/env bash
# Builds Siren City if needed and starts it: in a window where a display exists (DISPLAY or WAYLAND_DISPLAY),
# otherwise it says so and plays the headless demo (a job from call to reward, its timeline on the terminal).
# Beside the game it starts siren-promo, the local promotion catalogue server, on the shipped data/promo/
# and points the game at it; the server stops when the game ends. Extra arguments go to the game (for
# example --window 1920x1080, --fullscreen, --headless --demo, or --promo URL / --promo off to use another
# catalogue or none, in which case no server is started).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release >&2

game=build/release/app/siren-city
server=build/release/app/siren-promo
promo_args=()
own_promo=no
for arg in "$@"; do
  case "$arg" in --promo | --promo=*) own_promo=yes ;; esac
done

server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  [ -z "${server_log:-}" ] || rm -f "$server_log"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

if [ "$own_promo" = no ]; then
  server_log=$(mktemp "${TMPDIR:-/tmp}/siren-promo.XXXXXX")
  "$server" --root data/promo --port 0 >"$server_log" 2>&1 &
  server_pid=$!
  # The server prints the address it serves on its first line.
  address=""
  for _ in $(seq 1 100); do
    address=$(head -n 1 "$server_log" 2>/dev/null || true)
    case "$address" in http://*/) break ;; esac
    address=""
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -n "$address" ]; then
    echo "play.sh: promotion catalogue served at ${address}ad/1.json" >&2
    promo_args=(--promo "$address")
  else
    echo "play.sh: siren-promo did not start ($(tr '\n' ' ' <"$server_log")); the game runs without banners" >&2
    promo_args=(--promo off)
  fi
fi

"$game" "${promo_args[@]}" "$@"
