#!/usr/bin/env bash
# A file changed by another program after it was opened: Save asks before
# it overwrites (Escape keeps both), and the window coming back to the front
# offers to load the file again.
source "$(dirname "$0")/lib.sh"
start_x

doc="$E2E_TMP/doc.txt"
printf 'original\n' >"$doc"
start_app "$1" "$doc"
win=$(wait_window "^$doc\$")
xdotool windowactivate --sync "$win"
xdotool key ctrl+a ctrl+e
xdotool type --delay 20 "mine"
printf 'theirs\n' >"$doc"
touch -d '+5 seconds' "$doc"

xdotool key ctrl+s
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key Escape
check_bytes "Escape at the question wrote nothing" "$doc" 'theirs\n'
xdotool windowactivate --sync "$win" key ctrl+s
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+y
check_bytes "Yes overwrote the file" "$doc" 'original\r\nmine'

# Another change; the window goes to the back (behind the About window) and
# comes to the front again: then it asks.
printf 'changed again\n' >"$doc"
touch -d '+10 seconds' "$doc"
xdotool windowactivate --sync "$win" key alt+h Return
about=$(wait_window 'Velkanについて')
xdotool windowactivate --sync "$about" key Escape
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+y   # saved memo: no save prompt follows
xdotool windowactivate --sync "$win"
xdotool key ctrl+a ctrl+c
for _ in $(seq 1 30); do
  [ "$(clipboard)" = "changed again" ] && break
  sleep 0.1
done
check "the file was loaded again" "changed again" "$(clipboard)"
request_close "$win"   # nothing unsaved
wait_exit
echo "1 passed, 0 failed"
