#!/usr/bin/env bash
# The calendar window and the About window as a user meets them: the
# calendar opened from the Insert menu, sized with its buttons, a range
# dragged and inserted, a day double-clicked into the memo, Undo; the About
# window opened and closed from both on-top states.
source "$(dirname "$0")/lib.sh"

ABOVE=_NET_WM_STATE_ABOVE

has_above() {
  xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q "$ABOVE" && echo yes || echo no
}

wait_above() {
  check_until "on top $2" "$2" has_above "$1"
}

wait_title() {
  check_until_matches "title /$2/" "$2" window_title "$1"
}

# The outer size: the client area and the frame the window manager added.
outer_size() {
  local WIDTH HEIGHT X Y SCREEN WINDOW extents l r t b
  eval "$(xdotool getwindowgeometry --shell "$1")"
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r l r t b <<<"$extents"
  echo "$((WIDTH + l + r))x$((HEIGHT + t + b))"
}

wait_outer() {
  check_until "outer size $2" "$2" outer_size "$1"
}

# The memo's whole text, through the clipboard.
memo_text() {
  xdotool windowactivate --sync "$1"
  copied ctrl+a ctrl+c ctrl+End
}

# The centre of a day cell of the first month page: column 0-6, row 0-5.
day_point() {
  local win=$1 column=$2 row=$3 WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win")"
  local top=49 bottom=$((HEIGHT - 26 - 28 - 2))
  echo "$((6 + (WIDTH - 12) * (2 * column + 1) / 14)) $((top + (bottom - top) * (2 * row + 1) / 12))"
}

start_x
start_app "$1"
win=$(wait_window '^Velkan$')
wait_above "$win" yes
xdotool windowactivate --sync "$win" type --delay 20 "memo"
before=$(memo_text "$win")

# Insert menu, the calendar item.
open_menu "$win" alt+i
xdotool key --delay 30 $(printf 'Down %.0s' $(seq 1 18)) Return
cal=$(wait_window 'カレンダーから日付入力')
wait_above "$cal" yes

# Size buttons, at the foot of the window.
click_bottom() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$cal")"
  xdotool mousemove --window "$cal" "$1" $((HEIGHT - 13)) click 1
}
click_bottom 86
wait_outer "$cal" 660x729
click_bottom 10
wait_outer "$cal" 234x251

# Drag over three days of the third week.
read -r x0 y0 <<<"$(day_point "$cal" 1 2)"
read -r x1 y1 <<<"$(day_point "$cal" 3 2)"
xdotool mousemove --window "$cal" "$x0" "$y0" mousedown 1
xdotool mousemove --window "$cal" $(((x0 + x1) / 2)) "$y0"
xdotool mousemove --window "$cal" "$x1" "$y1" mouseup 1
wait_title "$cal" '^選択範囲:3日間$'

# The range button, right-aligned in the bar.
eval "$(xdotool getwindowgeometry --shell "$cal" | sed 's/^/C_/')"
xdotool mousemove --window "$cal" $((C_WIDTH - 40)) $((C_HEIGHT - 13)) click 1
wait_title "$cal" '～.*をメモに挿入しました$'
range=$(window_title "$cal")
range=${range%をメモに挿入しました}
check "range in the memo" "$(printf '%s%s\n' "$before" "$range")" "$(memo_text "$win")"

# A double-click on a day puts that day in; Undo takes it out again.
with_range=$(memo_text "$win")
read -r x y <<<"$(day_point "$cal" 4 3)"
xdotool windowactivate --sync "$cal"
xdotool mousemove --window "$cal" "$x" "$y" click --repeat 2 --delay 80 1
wait_until "the title to change from the range" not output_is "$range$(printf 'をメモに挿入しました')" window_title "$cal"
wait_title "$cal" 'をメモに挿入しました$'
day=$(window_title "$cal")
day=${day%をメモに挿入しました}
[[ $day != *～* ]] || fail "double-click inserted a range"
check "day in the memo" "$(printf '%s\n%s\n' "$with_range" "$day")" "$(memo_text "$win")"
xdotool windowactivate --sync "$win" key ctrl+z
check "undo" "$with_range" "$(memo_text "$win")"

# Closing only hides the calendar.
request_close "$cal"
wait_window_gone 'をメモに挿入しました'
kill -0 "$APP_PID" || fail "the program ended"

# About from on top, closed with Escape; then from a normal window, closed
# by the title bar: on top afterwards either way.
for start in on off; do
  if [ "$start" = off ]; then
    open_menu "$win" alt+v
    xdotool key Return         # 最前面表示, the first item
    wait_above "$win" no
  fi
  open_menu "$win" alt+h
  xdotool key Return
  about=$(wait_window 'Velkanについて')
  wait_above "$win" no
  if [ "$start" = on ]; then
    xdotool windowactivate --sync "$about" key Escape
  else
    request_close "$about"
  fi
  wait_above "$win" yes
done

echo "1 passed, 0 failed"
