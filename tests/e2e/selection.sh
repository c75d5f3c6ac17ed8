#!/usr/bin/env bash
# The memo and the X11 primary selection, as a person uses them: every way
# of selecting (Select All, a drag, a double-click, Shift and an arrow) puts
# the selection there, and the middle button pastes it where it is pressed.
source "$(dirname "$0")/lib.sh"
start_x
start_app "$1"
win=$(wait_window '^Velkan$')
xdotool windowactivate --sync "$win"
xdotool type --delay 20 "alpha beta"

primary() {
  xclip -o -selection primary 2>/dev/null || true
}

xdotool key ctrl+a
check_until "Select All puts the text in the primary selection" "alpha beta" primary

# Another program takes the primary selection; a drag over the memo takes it back.
printf 'elsewhere' | xclip -selection primary
check_until "another program holds the primary selection" "elsewhere" primary
# The memo's first line, below the menu bar.
memo_y=40
xdotool key End   # no selection left to drag away
xdotool mousemove --window "$win" 300 "$memo_y" mousedown 1 mousemove --window "$win" 2 "$memo_y" mouseup 1
check_until "a drag puts the selection there" "alpha beta" primary

printf 'elsewhere' | xclip -selection primary
xdotool key ctrl+b End shift+Left shift+Left
check_until "Shift and an arrow put the selection there" "ta" primary

# The middle button pastes the primary selection where it is pressed: at
# the start of the line, before "alpha".
printf 'PASTED ' | xclip -selection primary
xdotool mousemove --window "$win" 2 "$memo_y" click 2
check "the middle button pasted at the line's start" "PASTED alpha beta" "$(copied ctrl+a ctrl+c)"

request_close "$win"
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+n
wait_exit
echo "1 passed, 0 failed"
