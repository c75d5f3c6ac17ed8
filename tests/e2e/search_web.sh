#!/usr/bin/env bash
# Find, replace and the Google search of the real program, driven from the
# keyboard. The browser is a stand-in xdg-open that notes what it was given.
source "$(dirname "$0")/lib.sh"
start_x
mkdir -p "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$*" >>"$E2E_TMP/opened"
SCRIPT
chmod +x "$E2E_TMP/bin/xdg-open"
export PATH="$E2E_TMP/bin:$PATH"
start_app "$1"
win=$(wait_window '^Velkan$')
passed=0

xdotool windowactivate --sync "$win"
xdotool type --delay 20 "aabb-ab-b"

# Find: Ctrl+F, the find text, Enter for Find Next; the memo gets the selection.
xdotool key ctrl+f
find=$(wait_window '^検索$')
xdotool type --delay 20 "b-"
xdotool key Return
check "Find Next selects in the memo" "b-" "$(copied ctrl+c)"
passed=$((passed + 1))
xdotool windowactivate --sync "$find"
xdotool key Escape

# Replace All: the joined occurrences go too; the summary leaves the top level.
above() { xprop -id "$win" _NET_WM_STATE | grep -c _NET_WM_STATE_ABOVE || true; }
check "on top before" "1" "$(above)"
xdotool windowactivate --sync "$win"
xdotool key ctrl+h
wait_window '^置換$' >/dev/null
xdotool key ctrl+a BackSpace
xdotool type --delay 20 "ab"
xdotool key alt+a
summary=$(wait_window '^Velkan2018$')
check_until "off the top level while the summary shows" "0" above
xdotool windowactivate --sync "$summary"
xdotool key Return
check_until "on top again after OK" "1" above
xdotool windowactivate --sync "$win"
check "Replace All result" "--b" "$(copied ctrl+a ctrl+c)"
check "Undo returns the text" "aabb-ab-b" "$(copied ctrl+z ctrl+a ctrl+c)"
passed=$((passed + 1))

# The one-line field: Enter searches it in the browser.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove --window "$win" 250 $((HEIGHT - 13)) click 1
xdotool type --delay 20 "qt 6"
xdotool key Return
wait_until "the browser to be started" test -s "$E2E_TMP/opened"
check "the browser got the search" "https://www.google.com/search?hl=ja&output=search&q=qt+6" \
  "$(cat "$E2E_TMP/opened" 2>/dev/null)"
passed=$((passed + 1))

# Undo left the memo unmodified: closing asks nothing.
request_close "$win"
wait_exit
echo "$passed passed, 0 failed"
