#!/usr/bin/env bash
# Typing Japanese into the memo through real input methods with Mozc: fcitx5
# (QT_IM_MODULE=fcitx), then IBus (QT_IM_MODULE=ibus). Romaji typed with the
# input method on stay out of the memo while they are composed; Escape drops
# them; the conversion goes in at the caret, between the characters it was
# typed between, and the caret ends after it. The input method is told the
# caret's paragraph, the caret and the selection's anchor in it, and a caret
# rectangle inside the window, on the caret's row, that follows the
# composition.
source "$(dirname "$0")/lib.sh"

# --- the input method's account, folder and daemons -------------------------------

# Mozc's server refuses to run as root: it ends at once, and the input method
# waits for it in vain. Under root, as in CI, the input method therefore runs
# as an unprivileged account, and with it everything that speaks to it: the
# program, its session bus and the tools that ask it things (an input method
# serves the programs of its own user; IBus lets no other user in). The X
# server and the tools that drive it stay with the caller.
IM_DIR=$(mktemp -d)
IM_AS=()
if [ "$(id -u)" -eq 0 ]; then
  IM_AS=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
IM_GROUPS=()

# The folder with everything written into it so far belongs to the account.
im_owns_folder() {
  if [ ${#IM_AS[@]} -gt 0 ]; then
    chown -R nobody:nogroup "$IM_DIR"
  fi
}

# "${IM_RUN[@]}" <command...> runs the command as the input method's
# account, with its home and settings in IM_DIR. A simple command, so that
# a background one's $! is the command itself.
IM_RUN=(env HOME="$IM_DIR" XDG_CONFIG_HOME="$IM_DIR/config" XDG_CACHE_HOME="$IM_DIR/cache"
  XDG_DATA_HOME="$IM_DIR/data" XDG_RUNTIME_DIR="$IM_DIR" "${IM_AS[@]}")
as_im() {
  "${IM_RUN[@]}" "$@"
}

# im_daemon <name> <command...>: starts a daemon as the input method's
# account, leading a process group of its own, so that the Mozc server it
# starts ends with it; its output goes to IM_DIR/<name>.log.
im_daemon() {
  local name=$1
  shift
  im_owns_folder
  setsid "${IM_RUN[@]}" "$@" >"$IM_DIR/$name.log" 2>&1 &
  IM_GROUPS+=($!)
}

stop_im_daemons() {
  local group
  for group in "${IM_GROUPS[@]}"; do
    kill -- "-$group" 2>/dev/null || true
  done
  for group in "${IM_GROUPS[@]}"; do
    wait "$group" 2>/dev/null || true
  done
  IM_GROUPS=()
}

# On a failure the logs say what the daemons and the program saw.
im_cleanup() {
  local status=$? log
  if [ "$status" -ne 0 ]; then
    for log in "$IM_DIR"/*.log; do
      [ -s "$log" ] && { echo "--- the end of $log:"; tail -n 25 "$log"; } >&2
    done
  fi
  stop_im_daemons
  e2e_cleanup
  rm -rf "$IM_DIR"
}
trap im_cleanup EXIT

# A session bus of the test's own, without service activation: nothing may
# start a second input method behind the test's back.
start_session_bus() {
  cat >"$IM_DIR/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$IM_DIR/session-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
  im_owns_folder
  "${IM_RUN[@]}" dbus-daemon --config-file="$IM_DIR/session.conf" --nofork --nosyslog --print-address=3 \
    3>"$IM_DIR/session-bus-address" >"$IM_DIR/session-bus.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until "the session bus to name its address" output_matches '^unix:' head -n 1 "$IM_DIR/session-bus-address"
  export DBUS_SESSION_BUS_ADDRESS=$E2E_OUTPUT
}

# Whether a name has an owner on the session bus (asking starts nothing).
on_session_bus() {
  as_im dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true'
}

# start_program <binary> <folder name>: starts the program as the input
# method's account, as a portable copy in a folder of its own in IM_DIR.
start_program() {
  local dir="$IM_DIR/$2"
  mkdir -p "$dir"
  cp "$1" "$dir/Velkan2018"
  im_owns_folder
  "${IM_RUN[@]}" env QT_QPA_PLATFORM=xcb "$dir/Velkan2018" >"$IM_DIR/$2.log" 2>&1 &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
}

# --- what the program and the input method say to each other ---------------------

# watch_bus <address> <interface>: records every call and signal of the input
# context's interface on that bus, afresh.
watch_bus() {
  MONITOR_LOG="$IM_DIR/monitor-$RANDOM.log"
  "${IM_RUN[@]}" dbus-monitor --address "$1" "interface='$2'" >"$MONITOR_LOG" 2>&1 &
  E2E_PIDS+=($!)
}

# Reads the record, fcitx5's calls and IBus's alike: prints "<what>=<value>"
# lines for each preedit the input method sent ("" once hidden), each caret
# rectangle the program sent ("x y width height", in screen pixels), each
# text it told ("told=<text>"), and what it told of the text around the
# caret after each such call ("surrounding=<text>|<caret>|<anchor>").
# IBus sends texts as structures whose first string names their type.
bus_record() {
  awk '
    function flush() {
      if (member == "UpdateFormattedPreedit") print "preedit=" joined
      else if (member == "UpdatePreeditText") print "preedit=" (shown == "true" ? joined : "")
      else if (member == "HidePreeditText") print "preedit="
      else if (member ~ /^SetCursor(Rect|Location)/ && n >= 4) print "rect=" v[1] " " v[2] " " v[3] " " v[4]
      else if (member == "SetSurroundingText") { text = joined; print "told=" text }
      if (member ~ /^SetSurroundingText/) print "surrounding=" text "|" v[n - 1] "|" v[n]
      member = ""
    }
    /^(method call|method return|signal|error) / {
      flush()
      if (match($0, /member=[A-Za-z0-9]+/)) member = substr($0, RSTART + 7, RLENGTH - 7)
      n = 0; joined = ""; shown = ""
      next
    }
    $1 == "string" {
      s = $0; sub(/^[^"]*"/, "", s); sub(/"$/, "", s)
      if (s !~ /^IBus[A-Za-z]+$/) joined = joined s
      next
    }
    $1 ~ /^u?int32$/ { v[++n] = $2 }
    $1 == "boolean" { shown = $2 }
    END { flush() }
  ' "$MONITOR_LOG"
}

# last <what>: the last value of that kind in the record.
last() {
  bus_record | sed -n "s/^$1=//p" | tail -n 1
}

# rect_on_row <y> <x>: whether the last caret rectangle lies inside the
# window (X, Y, WIDTH, HEIGHT), at the height y, right of x.
rect_on_row() {
  local x y w h
  read -r x y w h <<<"$(last rect)"
  [ -n "$h" ] && [ "$y" -eq "$1" ] && [ "$x" -gt "$2" ] &&
    [ "$x" -ge "$X" ] && [ $((x + w)) -le $((X + WIDTH)) ] &&
    [ "$y" -ge "$Y" ] && [ $((y + h)) -le $((Y + HEIGHT)) ]
}

# --- the person at the keyboard -------------------------------------------------------

# type_japanese <binary> <name>: the program started afresh with the input
# method of the part; im_on and im_off switch it, as its user would.
type_japanese() {
  local win first_row caret_x caret_row prompt
  start_program "$1" "app-$2"
  win=$(wait_window '^Velkan$')
  xdotool windowactivate --sync "$win"
  eval "$(xdotool getwindowgeometry --shell "$win")"
  im_ready

  # Two lines typed with the input method off; then on, it is told each
  # paragraph with the caret and the selection's anchor in it, and where
  # the caret is. The caret goes after the A of the second line.
  xdotool type --delay 20 "first"
  xdotool key Return
  xdotool type --delay 20 "ABC"
  im_on
  xdotool key ctrl+Home End
  check_until "$2: the first paragraph is told, the caret at its end" "first|5|5" last surrounding
  read -r _ first_row _ _ <<<"$(last rect)"
  xdotool key ctrl+End shift+Home
  check_until "$2: a selection is told with its anchor" "ABC|0|3" last surrounding
  xdotool key Home Right
  check_until "$2: the caret after the A is told" "ABC|1|1" last surrounding
  read -r caret_x caret_row _ _ <<<"$(last rect)"
  [ "$caret_row" -gt "$first_row" ] ||
    fail "$2: the caret rectangle of the second line (y=$caret_row) is not below the first's (y=$first_row)"
  rect_on_row "$caret_row" 0 ||
    fail "$2: the caret rectangle $(last rect) lies outside the window at $X,$Y (${WIDTH}x$HEIGHT)"
  echo "ok: $2: the caret rectangle lies in the window, below the first line's"

  # Romaji compose kana, which are not text yet.
  xdotool type --delay 50 "nihongo"
  check_until "$2: Mozc composes the romaji" "にほんご" last preedit
  poll rect_on_row "$caret_row" "$caret_x" ||
    fail "$2: the caret rectangle $(last rect) does not follow the composition right of x=$caret_x on the caret's row y=$caret_row"
  echo "ok: $2: the caret rectangle follows the composition"
  check "$2: while composing, the text around the caret is as it was" "ABC|1|1" "$(last surrounding)"

  # Escape drops the composition: the memo is as it was, and at no time was
  # the input method told of a text with the composition in it.
  xdotool key Escape
  check_until "$2: Escape ends the composition" "" last preedit
  check "$2: a dropped composition leaves the memo as it was" "$(printf 'first\nABC')" "$(copied ctrl+a ctrl+c)"
  if bus_record | sed -n 's/^told=//p' | LC_ALL=C grep -q '[^ -~]'; then
    fail "$2: the input method was told of a text with the composition in it: $(bus_record | grep '^told=' | tr '\n' ' ')"
  fi
  echo "ok: $2: the composition never was part of the text the input method was told"

  # Composed again where the caret was, converted (Space), committed (Return).
  xdotool key ctrl+End Home Right
  check_until "$2: the caret is back after the A" "ABC|1|1" last surrounding
  xdotool type --delay 50 "nihongo"
  check_until "$2: Mozc composes the romaji again" "にほんご" last preedit
  xdotool key space
  check_until "$2: Space converts to the first candidate" "日本語" last preedit
  xdotool key Return
  check_until "$2: Return commits the conversion" "" last preedit
  check_until "$2: the conversion is told, the caret after it" "A日本語BC|4|4" last surrounding

  # With the input method off, typing goes on after the conversion.
  im_off
  xdotool type --delay 20 "!"
  check "$2: the conversion went in at the caret, the caret after it" \
    "$(printf 'first\nA日本語!BC')" "$(copied ctrl+a ctrl+c)"

  # The text is unsaved: closing asks first; いいえ closes without saving.
  request_close "$win"
  prompt=$(wait_window '^確認$')
  xdotool windowactivate --sync "$prompt" key alt+n
  wait_exit
}

start_x
start_session_bus

# =================================================================================
# fcitx5: a profile whose default group has the keyboard (input method off)
# and Mozc (on); Ctrl+Space, fcitx5's default trigger key, switches them.
# =================================================================================
mkdir -p "$IM_DIR/config/fcitx5"
cat >"$IM_DIR/config/fcitx5/profile" <<PROFILE
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
PROFILE
# Only what the Qt front end and Mozc need: no panel, no clipboard history
# (which would take the clipboard the test reads), no other front ends.
im_daemon fcitx5 fcitx5 --disable=all --enable=dbus,dbusfrontend,xcb,keyboard,mozc
wait_until "fcitx5 on the bus" on_session_bus org.freedesktop.portal.Fcitx
watch_bus "$DBUS_SESSION_BUS_ADDRESS" org.fcitx.Fcitx.InputContext1

# fcitx5-remote tells the state of the focused input: 1 off, 2 on.
fcitx_state() {
  as_im fcitx5-remote
}
im_ready() {
  wait_until "fcitx5 to know the memo has the focus" output_is 1 fcitx_state
}
im_on() {
  xdotool key ctrl+space
  check_until "fcitx5: the trigger key switches Mozc on" 2 fcitx_state
}
im_off() {
  xdotool key ctrl+space
  check_until "fcitx5: the trigger key switches Mozc off" 1 fcitx_state
}
export QT_IM_MODULE=fcitx
type_japanese "$1" fcitx5
stop_im_daemons

# =================================================================================
# IBus: no engine (input method off) until `ibus engine` chooses Mozc, as
# the IBus panel does; Mozc starts in hiragana. IBus runs a bus of its own.
# =================================================================================
mkdir -p "$IM_DIR/config/mozc"
cat >"$IM_DIR/config/mozc/ibus_config.textproto" <<CONFIG
engines {
  name: "mozc-jp"
  longname: "Mozc"
  layout: "default"
  layout_variant: ""
  layout_option: ""
  rank: 80
}
active_on_launch: True
CONFIG
export IBUS_ADDRESS="unix:path=$IM_DIR/ibus-bus"
# Its settings from memory: dconf would want a service of its own.
im_daemon ibus env GSETTINGS_BACKEND=memory \
  ibus-daemon --single --panel=disable --emoji-extension=disable --address="$IBUS_ADDRESS"
wait_until "IBus to offer Mozc" output_matches 'mozc-jp' as_im ibus list-engine
watch_bus "$IBUS_ADDRESS" org.freedesktop.IBus.InputContext

ibus_engine() {
  as_im ibus engine 2>/dev/null
}
# The program's input context is there once IBus has been told of its focus.
im_ready() {
  wait_until "IBus to know the memo has the focus" grep -q 'member=FocusIn' "$MONITOR_LOG"
}
# `ibus engine NAME` chooses the engine, then sets the engine's keyboard
# layout with setxkbmap, which fails for Mozc's "default" and makes the
# command fail: whether the engine was chosen is asked afterwards.
choose_engine() {
  as_im ibus engine "$1" >/dev/null 2>&1 || true
  check_until "IBus: $1 is chosen" "$1" ibus_engine
}
im_on() {
  choose_engine mozc-jp
}
im_off() {
  choose_engine xkb:us::eng
}
export QT_IM_MODULE=ibus
type_japanese "$1" IBus
echo "2 passed, 0 failed"
