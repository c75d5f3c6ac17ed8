#!/usr/bin/env bash
# Starts the program, types into it, copies everything, and closes it.
source "$(dirname "$0")/lib.sh"
start_x
start_app "$1"
win=$(wait_window '^Velkan$')
check "title" "Velkan" "$(window_title "$win")"

xdotool windowactivate --sync "$win"
xdotool type --delay 20 "hello world"
check "clipboard after Ctrl+A Ctrl+C" "hello world" "$(copied ctrl+a ctrl+c)"

xdotool key ctrl+a End Return   # the second Ctrl+A takes the selection away
xdotool type --delay 20 "second"
check "two lines reach the clipboard with desktop breaks" "$(printf 'hello world\nsecond')" "$(copied ctrl+b ctrl+a ctrl+c)"

# The text helpers by their shortcuts: quote marks before all lines (Ctrl+I),
# then a time stamp and a line break at the start of the last line (Ctrl+E, Ctrl+N).
xdotool key ctrl+a ctrl+i
check "quote marks before every line" "$(printf '>hello world\n>second')" "$(copied ctrl+a ctrl+c)"
copy=$(copied ctrl+a ctrl+e ctrl+n ctrl+a ctrl+c)
stamped=$(sed -n 2p <<<"$copy")
[[ "$stamped" =~ [0-9]{1,2}:[0-9]{2}:[0-9]{2} ]] || fail "no time stamp in the last line: '$stamped'"
echo "ok: time stamp at the caret"

# The typed text is unsaved: closing asks first; いいえ closes without saving.
request_close "$win"
prompt=$(wait_window '^確認$')
check "save prompt at close" "確認" "$(window_title "$prompt")"
xdotool windowactivate --sync "$prompt" key alt+n
wait_exit
echo "1 passed, 0 failed"
