#!/usr/bin/env bash
# Where the program's other windows stand, measured as the window manager
# frames them (title bar and border included): the calendar stays in front
# of the main window after a click in the memo; the calendar and the About
# window first open centred over the main window, the find dialog centred
# across the screen a third of the way down; the About window and both
# search dialogs come back exactly where they were closed, however often.
source "$(dirname "$0")/lib.sh"

# check_steady <what> <expected> <command...>: check_until, and then the
# text must hold for half a second, so a window put right only to be moved
# again does not pass.
check_steady() {
  local what=$1 expected=$2 actual
  shift 2
  check_until "$what" "$expected" "$@" >/dev/null
  for _ in $(seq 1 10); do
    sleep 0.05
    actual=$("$@" 2>/dev/null || true)
    [ "$actual" = "$expected" ] || fail "$what: went from '$expected' to '$actual'"
  done
  echo "ok: $what"
}

# The outer bounds "x y width height" of a framed window; nothing until the
# window manager has framed it.
outer() {
  local info extents l r t b x y w h
  info=$(xwininfo -id "$1")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS)
  [[ $extents == *=* ]] || return 1
  read -r l r t b <<<"$(sed 's/.*= //; s/,//g' <<<"$extents")"
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

top_left() {
  local x y w h
  read -r x y w h <<<"$(outer "$1")" || return 1
  echo "$x,$y"
}

outer_size() {
  local x y w h
  read -r x y w h <<<"$(outer "$1")" || return 1
  echo "${w}x$h"
}

# "yes" when the second window's outer frame stands centred over the first's.
centred_over() {
  local main window mx my mw mh x y w h
  main=$(outer "$1") && window=$(outer "$2") || { echo "not framed yet"; return; }
  read -r mx my mw mh <<<"$main"
  read -r x y w h <<<"$window"
  placed_at "$x,$y" "$((mx + (mw - w) / 2)),$((my + (mh - h) / 2))"
}

# "yes" when a search dialog stands where it first belongs: centred across
# the screen's free area, its top a third of the height left free.
at_first_search_place() {
  local window x y w h ax ay aw ah
  window=$(outer "$1") || { echo "not framed yet"; return; }
  read -r x y w h <<<"$window"
  read -r ax ay aw ah _ <<<"$(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g')"
  placed_at "$x,$y" "$((ax + (aw - w) / 2)),$((ay + (ah - h) / 3))"
}

placed_at() {
  [ "$1" = "$2" ] && echo yes || echo "at $1, belongs at $2"
}

# "yes" when the first window is stacked above the second.
stacked_above() {
  local list
  list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  local i=0 upper=-1 lower=-1 id
  for id in $list; do
    [ "$((id))" = "$1" ] && upper=$i
    [ "$((id))" = "$2" ] && lower=$i
    i=$((i + 1))
  done
  [ "$upper" -gt "$lower" ] && [ "$lower" -ge 0 ] && echo yes || echo no
}

on_top() {
  xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && echo yes || echo no
}

# menu_item <key> <downs>: opens a main-menu item from the keyboard.
menu_item() {
  local keys=()
  open_menu "$win" "alt+$1"
  for _ in $(seq 1 "$2"); do keys+=(Down); done
  xdotool key "${keys[@]}" Return
}

# Moves a framed window by the user's hand (the window manager's move) and
# prints where it went.
moved_by_user() {
  local before
  before=$(top_left "$1")
  wmctrl -i -r "$1" -e "0,$2,$3,-1,-1"
  wait_until "the window to move" not output_is "$before" top_left "$1"
  top_left "$1"
}

start_x
start_app "$1"
win=$(wait_window '^Velkan$')
check_steady "main window at its size" 655x432 outer_size "$win"

# The calendar: centred over the main window, and in front of it after a
# click in the memo, both on top; it stays on top when the main window stops.
menu_item i 18
cal=$(wait_window 'カレンダーから日付入力')
check_steady "calendar centred over the main window" yes centred_over "$win" "$cal"
xdotool mousemove --window "$win" 200 100 click 1
check_until "the click went to the main window" "$win" xdotool getactivewindow
check_steady "calendar in front of the main window" yes stacked_above "$cal" "$win"
check_until "calendar on top" yes on_top "$cal"
eval "$(xdotool getwindowgeometry --shell "$win" | sed 's/^/M_/')"
xdotool mousemove --window "$win" 37 $((M_HEIGHT - 14)) click 1   # the bar's on-top button
check_until "main window no longer on top" no on_top "$win"
check_steady "calendar still on top" yes on_top "$cal"
xdotool mousemove --window "$win" 37 $((M_HEIGHT - 14)) click 1
check_until "main window on top again" yes on_top "$win"
request_close "$cal"
wait_window_gone 'カレンダーから日付入力'

# The About window: centred over the main window the first time, then where
# the user left it.
menu_item h 0
about=$(wait_window 'Velkanについて')
check_steady "About centred over the main window" yes centred_over "$win" "$about"
left_at=$(moved_by_user "$about" 100 80)
xdotool windowactivate --sync "$about" key Escape
wait_window_gone 'Velkanについて'
for showing in 2 3; do
  menu_item h 0
  about=$(wait_window 'Velkanについて')
  check_steady "About, showing $showing, where it was closed" "$left_at" top_left "$about"
  xdotool windowactivate --sync "$about" key Escape
  wait_window_gone 'Velkanについて'
done

# The find dialog: its first place, then the same place at every showing,
# and where the user moved it.
xdotool windowactivate --sync "$win" key ctrl+f
find=$(wait_window '^検索$')
check_steady "find dialog's first place" yes at_first_search_place "$find"
left_at=$(top_left "$find")
for showing in $(seq 2 12); do
  xdotool windowactivate --sync "$find" key Escape
  wait_window_gone '^検索$'
  xdotool windowactivate --sync "$win" key ctrl+f
  find=$(wait_window '^検索$')
  check_steady "find dialog, showing $showing, where it was closed" "$left_at" top_left "$find"
done
left_at=$(moved_by_user "$find" 150 120)
xdotool windowactivate --sync "$find" key Escape
wait_window_gone '^検索$'
xdotool windowactivate --sync "$win" key ctrl+f
find=$(wait_window '^検索$')
check_steady "find dialog where the user left it" "$left_at" top_left "$find"
xdotool windowactivate --sync "$find" key Escape
wait_window_gone '^検索$'

# The replace dialog keeps its own place the same way.
xdotool windowactivate --sync "$win" key ctrl+h
replace=$(wait_window '^置換$')
check_steady "replace dialog's first place" yes at_first_search_place "$replace"
left_at=$(moved_by_user "$replace" 600 500)
for showing in $(seq 2 6); do
  xdotool windowactivate --sync "$replace" key Escape
  wait_window_gone '^置換$'
  xdotool windowactivate --sync "$win" key ctrl+h
  replace=$(wait_window '^置換$')
  check_steady "replace dialog, showing $showing, where it was closed" "$left_at" top_left "$replace"
done

echo "1 passed, 0 failed"
