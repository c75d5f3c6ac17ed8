#!/usr/bin/env bash
# A screen reader's client reads the memo through AT-SPI, on a session bus
# and an accessibility bus of the test's own: the text of a file opened at
# start and its caret, what typing changes and what the client is told of
# it, and edits the client makes. The client sees the desktop's line breaks:
# an LF, counting one, though the memo holds CR LF. It finds the bar's two panel
# buttons by their captions and presses them.
source "$(dirname "$0")/lib.sh"

memo_program=$1

# Debian's Python: pyatspi is its package, whatever python3 comes first on PATH.
client=(/usr/bin/python3 "$(dirname "$0")/read_memo.py")

# A session bus of our own, which starts the AT-SPI bus launcher when asked
# for it; both end with the test (the launcher and its bus go with the
# session bus). Their sockets live in the test's folder.
start_accessibility_bus() {
  export XDG_RUNTIME_DIR="$E2E_TMP" HOME="$E2E_TMP"
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_TMP/bus" >"$E2E_TMP/dbus.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_until "the session bus to give its address" output_matches '^unix:' head -n 1 "$E2E_TMP/bus"
  export DBUS_SESSION_BUS_ADDRESS=$E2E_OUTPUT
  wait_until "the accessibility bus" quiet dbus-send --session --print-reply --dest=org.a11y.Bus \
    /org/a11y/bus org.a11y.Bus.GetAddress
  # What a screen reader does when it starts: accessibility is on for every
  # program. Qt needs it said once more for programs run as root.
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

memo() {
  "${client[@]}" read "$APP_PID"
}

start_x
start_accessibility_bus
printf '日本語のメモ\r\n二行目' >"$E2E_TMP/memo.txt"
start_app "$memo_program" "$E2E_TMP/memo.txt"
wait_until "the memo on the accessibility bus" quiet memo
check "the text of the opened file and the caret at its start" $'0\n"日本語のメモ\\n二行目"' "$(memo)"

wait_until "the program's window" output_matches '^[0-9]+' xdotool search --onlyvisible --pid "$APP_PID"
win=$(head -n 1 <<<"$E2E_OUTPUT")
xdotool windowactivate --sync "$win" key ctrl+Home

# A client listening, as a screen reader does. Once it hears the caret move,
# the program knows it is listened to.
"${client[@]}" listen "$APP_PID" 120 >"$E2E_TMP/events" 2>"$E2E_TMP/listener.log" &
E2E_PIDS+=($!)
wait_until "the client to listen" grep -q '^ready$' "$E2E_TMP/events"
caret_told() {
  xdotool key End Home
  grep -q '^caret ' "$E2E_TMP/events"
}
wait_until "the caret's moves to be told" caret_told
check_until "the caret back at the start" $'0\n"日本語のメモ\\n二行目"' memo

# Keys of the keyboard's own map: xdotool types a character outside it (a
# kana) by changing the map for a moment, and a program still busy telling
# the accessibility bus of the last key reads that key after the map is
# back and loses it. Typing Japanese is the input-method test's.
xdotool type --delay 50 "xyabc"
check_until "typed text and the caret after it" $'5\n"xyabc日本語のメモ\\n二行目"' memo
for line in 'insert 0 "x"' 'insert 1 "y"' 'insert 4 "c"' 'caret 5'; do
  wait_until "the client to be told: $line" grep -qxF "$line" "$E2E_TMP/events"
done
echo "ok: the client is told of what is typed and where the caret goes"

xdotool key shift+Left
wait_until "the client to be told of the selection" grep -qx 'selection' "$E2E_TMP/events"
echo "ok: the client is told of a selection"

# An edit the client makes reaches the memo; the caret follows it.
"${client[@]}" insert "$APP_PID" 5 "！"
check_until "the client's edit read back" $'6\n"xyabc！日本語のメモ\\n二行目"' memo

# Offsets after the break count it as one, both ways.
"${client[@]}" insert "$APP_PID" 13 "※"
check_until "the client's edit after the break read back" $'14\n"xyabc！日本語のメモ\\n※二行目"' memo
check "the first line as the client reads it" '0 13 "xyabc！日本語のメモ\n"' "$("${client[@]}" line "$APP_PID" 3)"
check "the second line as the client reads it" '13 17 "※二行目"' "$("${client[@]}" line "$APP_PID" 13)"
wait_until "the client to be told: insert 13 \"※\"" grep -qxF 'insert 13 "※"' "$E2E_TMP/events"

# A break typed and one deleted are told as an LF.
xdotool key ctrl+End Return
for line in 'insert 17 "\n"' 'caret 18'; do
  wait_until "the client to be told: $line" grep -qxF "$line" "$E2E_TMP/events"
done
xdotool key BackSpace
for line in 'delete 17 "\n"' 'caret 17'; do
  wait_until "the client to be told: $line" grep -qxF "$line" "$E2E_TMP/events"
done
echo "ok: the client is told of a break typed and one deleted"
check "the client's edits in the memo itself" "$(printf 'xyabc！日本語のメモ\n※二行目')" "$(copied ctrl+a ctrl+c)"

# The bar's panel buttons: buttons named by their captions, described by
# their hints, checked while on; their press does what a click does.
button() {
  "${client[@]}" button "$APP_PID" "$1"
}
above() {
  xprop -id "$win" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_ABOVE && echo yes || echo no
}
see_through() {
  xprop -id "$win" _NET_WM_WINDOW_OPACITY 2>/dev/null | grep -q '= [0-9]' && echo yes || echo no
}
check_matches "the on-top button as the client finds it" \
  '^(push|toggle) button\|クリックで表示切替\|checked'$'\n''.*[Pp]ress' "$(button 最前面表示)"
check_matches "the translucency button as the client finds it" \
  '^(push|toggle) button\|クリックで半透明切替\|unchecked'$'\n''.*[Pp]ress' "$(button 非透明)"
echo "the on-top button, as the client reads it: $(button 最前面表示 | tr "\n" " ")"
check "on top before the press" yes "$(above)"
"${client[@]}" press "$APP_PID" 最前面表示
check_until "pressed, the window is on top no more" no above
check_until_matches "the button's name and state follow" '\|unchecked' button 通常表示
"${client[@]}" press "$APP_PID" 非透明
check_until "pressed, the window is see-through" yes see_through
check_until_matches "the button's name and state follow" '\|checked' button 半透明
echo "1 passed, 0 failed"
