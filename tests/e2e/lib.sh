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

# How long a wait may take before the test fails, in seconds. Generous: it
# only runs out when something is wrong, and a busy machine is slow.
E2E_TIMEOUT=${E2E_TIMEOUT:-20}
E2E_OUTPUT=""

# poll <command...>: runs the command every 0.05 s until it succeeds; false
# when it has not within E2E_TIMEOUT seconds.
poll() {
  local now deadline
  now=${EPOCHREALTIME//[!0-9]/}   # microseconds; the separator follows the locale
  deadline=$((now + E2E_TIMEOUT * 1000000))
  until "$@"; do
    now=${EPOCHREALTIME//[!0-9]/}
    [ "$now" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# wait_until <what> <command...>: waits for the command to succeed; fails
# the test, saying what it waited for, when it does not in time.
wait_until() {
  local what=$1
  shift
  poll "$@" || fail "waited ${E2E_TIMEOUT} s in vain for $what"
}

# output_is <expected> <command...>: whether the command prints the
# expected text (trailing line breaks aside, as with "$(...)"); what it
# printed stays in E2E_OUTPUT.
output_is() {
  local expected=$1
  shift
  E2E_OUTPUT=$("$@" 2>/dev/null) || true
  [ "$E2E_OUTPUT" = "$expected" ]
}

# output_matches <regex> <command...>: the same with a regular expression.
output_matches() {
  local pattern=$1
  shift
  E2E_OUTPUT=$("$@" 2>/dev/null) || true
  [[ $E2E_OUTPUT =~ $pattern ]]
}

# Starts Xvfb on a free display and openbox on it. Xvfb picks the display
# itself (-displayfd): a number chosen here could be taken by another test
# run between the look and the start. -noreset: by default the server resets
# when its last client leaves, as xdpyinfo does below, and a client that
# connects meanwhile (openbox) is turned away.
start_x() {
  Xvfb -displayfd 3 -noreset -screen 0 1280x900x24 -nolisten tcp 3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until "Xvfb to name its display" output_matches '^[0-9]+$' cat "$E2E_TMP/display"
  export DISPLAY=":$E2E_OUTPUT"
  wait_until "Xvfb to start" quiet xdpyinfo
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  E2E_OPENBOX=$!
  E2E_PIDS+=($E2E_OPENBOX)
  wait_until "openbox to manage the screen" wm_ready
}

# wmctrl -m answers once openbox has announced itself, which it does after
# it took over the screen: windows mapped from then on are managed.
wm_ready() {
  kill -0 "$E2E_OPENBOX" 2>/dev/null ||
    fail "openbox ended on $DISPLAY: $(cat "$E2E_TMP/openbox.log"); Xvfb: $(cat "$E2E_TMP/xvfb.log")"
  quiet wmctrl -m
}

# quiet <command...>: the command without its output, for wait_until.
quiet() {
  "$@" >/dev/null 2>&1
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

# Starts one more program from the same portable folder (start_app would
# copy the program over the one that runs).
launch() {
  HOME="$E2E_TMP" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP" QT_QPA_PLATFORM=xcb \
    "$APP_DIR/Velkan2018" "$@" >>"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
}

# The first shown window whose title matches the regular expression.
window_named() {
  xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# Waits for a window whose title matches the regular expression; prints its id.
wait_window() {
  wait_until "a window named '$1'" output_matches . window_named "$1"
  echo "$E2E_OUTPUT"
}

# Waits until no shown window's title matches the regular expression.
wait_window_gone() {
  wait_until "the window named '$1' to go" output_is "" window_named "$1"
}

window_title() {
  xdotool getwindowname "$1"
}

app_ended() {
  ! kill -0 "$APP_PID" 2>/dev/null
}

# Waits until the program has ended; fails when it does not within the time.
wait_exit() {
  wait_until "the program to end" app_ended
}

clipboard() {
  xclip -o -selection clipboard 2>/dev/null || true
}

# copied <keys...>: sends the keys, which end in a copy, and prints what
# they put on the clipboard. A marker goes on the clipboard first, so that
# the copy is seen to have happened even when it copies what was there.
copied() {
  local marker="velkan-e2e-marker-$RANDOM$RANDOM" holder
  # -quiet keeps xclip in the foreground as this shell's child, to be
  # reaped below: it ends when the program takes the clipboard from it.
  # Should the copy never come, it ends with the X server.
  printf '%s' "$marker" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
  holder=$!
  wait_until "the marker on the clipboard" output_is "$marker" clipboard
  xdotool key "$@"
  wait_until "a copy by the keys $*" not output_is "$marker" clipboard
  wait "$holder" || true
  printf '%s\n' "$E2E_OUTPUT"
}

not() {
  ! "$@"
}

# Whether a menu of the program is open. Qt shows one as an override-redirect
# window, as it does tooltips; the window type it names is no help, as a menu
# shown a second time is said to be a normal window.
menu_open() {
  local w
  for w in $(xdotool search --onlyvisible --class '^Velkan2018$' 2>/dev/null); do
    if xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' &&
      ! xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_TOOLTIP; then
      return 0
    fi
  done
  return 1
}

# open_menu <window> <key>: opens a menu of the window by its key (alt+f...)
# and waits until it shows, so that the keys that follow go to it. A menu
# closed just before may still be on the screen: that one goes first.
open_menu() {
  wait_until "the last menu to close" not menu_open
  xdotool windowactivate --sync "$1" key "$2"
  wait_until "the menu of $2 to open" menu_open
}

# Asks the window to close, as the title bar's close button does.
request_close() {
  wmctrl -i -c "$1"
}

# check_bytes <what> <file> <printf format>: waits until the file holds
# exactly the bytes the format prints.
check_bytes() {
  local what=$1 file=$2 format=$3
  printf "$format" >"$E2E_TMP/expected"
  if ! poll cmp -s "$E2E_TMP/expected" "$file"; then
    fail "$what: bytes differ: $(od -An -c "$file" | head -c 300)"
  fi
  echo "ok: $what"
}

check() {
  local what=$1 expected=$2 actual=$3
  if [ "$expected" != "$actual" ]; then
    fail "$what: expected '$expected', got '$actual'"
  fi
  echo "ok: $what"
}

# check_matches <what> <regex> <actual>: the same with a regular expression.
check_matches() {
  local what=$1 pattern=$2 actual=$3
  [[ $actual =~ $pattern ]] || fail "$what: expected /$pattern/, got '$actual'"
  echo "ok: $what"
}

# check_until <what> <expected> <command...>: check for a state that an
# action leads to: waits until the command prints the expected text, and
# fails with what it printed last when it never does.
check_until() {
  local what=$1 expected=$2
  shift 2
  poll output_is "$expected" "$@" || fail "$what: expected '$expected', got '$E2E_OUTPUT' for ${E2E_TIMEOUT} s"
  echo "ok: $what"
}

# check_until_matches <what> <regex> <command...>: the same with a regular
# expression.
check_until_matches() {
  local what=$1 pattern=$2
  shift 2
  poll output_matches "$pattern" "$@" || fail "$what: expected /$pattern/, got '$E2E_OUTPUT' for ${E2E_TIMEOUT} s"
  echo "ok: $what"
}
