#!/usr/bin/env bash
# End-to-end harness: the real program on its own X server with a small
# window manager, driven with xdotool and read with xprop/xclip as a person
# would see it. Everything started here is stopped on exit.
set -euo pipefail

E2E_PIDS=()
E2E_TMP=$(mktemp -d)

e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a free display and openbox on it.
start_x() {
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      break
    fi
  done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  for _ in $(seq 1 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start"
  openbox --sm-disable >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  sleep 0.5
}

# Copies the program into a folder of its own (a portable copy keeps its
# settings file beside it) and starts it there with the given arguments.
start_app() {
  local bin=$1
  shift
  mkdir -p "$E2E_TMP/app"
  cp "$bin" "$E2E_TMP/app/Velkan2018"
  APP_DIR="$E2E_TMP/app"
  HOME="$E2E_TMP" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP" QT_QPA_PLATFORM=xcb \
    "$APP_DIR/Velkan2018" "$@" >"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
}

# Waits for a window whose title matches the regular expression; prints its id.
wait_window() {
  local pattern=$1 id
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  fail "no window named '$pattern'"
}

window_title() {
  xdotool getwindowname "$1"
}

# Waits until the program has ended; fails when it does not within the time.
wait_exit() {
  for _ in $(seq 1 100); do
    kill -0 "$APP_PID" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "the program did not end"
}

clipboard() {
  xclip -o -selection clipboard 2>/dev/null || true
}

# Asks the window to close, as the title bar's close button does.
request_close() {
  wmctrl -i -c "$1"
}

check() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    fail "$what: expected '$expected', got '$actual'"
  fi
  echo "ok: $what"
}
