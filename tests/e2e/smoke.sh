#!/usr/bin/env bash
# Starts the program, types into it, copies everything, and closes it.
source "$(dirname "$0")/lib.sh"
start_x
start_app "$1"
win=$(wait_window '^Velkan$')
check "title" "Velkan" "$(window_title "$win")"

xdotool windowactivate --sync "$win"
xdotool type --delay 20 "hello world"
xdotool key ctrl+a ctrl+c
sleep 0.3
check "clipboard after Ctrl+A Ctrl+C" "hello world" "$(clipboard)"

xdotool key ctrl+a End Return   # the second Ctrl+A takes the selection away
xdotool type --delay 20 "second"
xdotool key ctrl+b ctrl+a ctrl+c
sleep 0.3
check "two lines reach the clipboard with desktop breaks" "$(printf 'hello world\nsecond')" "$(clipboard)"

# The typed text is unsaved: closing asks first; いいえ closes without saving.
request_close "$win"
prompt=$(wait_window '^確認$')
check "save prompt at close" "確認" "$(window_title "$prompt")"
xdotool windowactivate --sync "$prompt" key alt+n
wait_exit
echo "1 passed, 0 failed"
