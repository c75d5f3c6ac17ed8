#!/usr/bin/env bash
# Stay on top, opacity, word wrap, font size and background colour as a user
# sets them with the bar's buttons, the slider and the menu; watched through
# the window's X properties, then kept in the settings file beside the
# program and found again at the next start.
source "$(dirname "$0")/lib.sh"

ABOVE=_NET_WM_STATE_ABOVE
ALPHA_UNIT=16843009   # 0xFFFFFFFF / 255: opacity p is p * ALPHA_UNIT

# Waits until the window's property, as xprop prints it, matches the regular
# expression (or, with "!", no longer matches); fails when it does not in time.
wait_prop() {
  local win=$1 prop=$2 negate=$3 pattern=$4
  if [ "$negate" = "!" ]; then
    poll not output_matches "$pattern" xprop -id "$win" "$prop" ||
      fail "$prop: expected !/$pattern/, got '$E2E_OUTPUT'"
    echo "ok: $prop not /$pattern/"
  else
    poll output_matches "$pattern" xprop -id "$win" "$prop" ||
      fail "$prop: expected /$pattern/, got '$E2E_OUTPUT'"
    echo "ok: $prop /$pattern/"
  fi
}

opacity_is() {
  wait_prop "$1" _NET_WM_WINDOW_OPACITY "" "= $(($2 * ALPHA_UNIT))\$"
}

# The window's place and size, as xwininfo gives them.
place() {
  xwininfo -id "$1" | grep -E 'Absolute|Width|Height'
}

# The window's outer size, frame included. The program sets it once the
# window manager has framed the window, a moment after it first shows.
outer_size() {
  local extents l r t b info
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS)
  [[ $extents == *=* ]] || return 1
  read -r l r t b <<<"$(sed 's/.*= //; s/,//g' <<<"$extents")"
  info=$(xwininfo -id "$1")
  echo "$(($(sed -n 's/^ *Width: *//p' <<<"$info") + l + r))x$(($(sed -n 's/^ *Height: *//p' <<<"$info") + t + b))"
}

# Clicks a point of the bottom bar, x pixels from its left edge.
click_bar() {
  local win=$1 x=$2 WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove --window "$win" "$x" $((HEIGHT - 14)) click 1
}

# The menu "表示書式" from the keyboard: Alt+V, then the n-th item.
view_menu() {
  local downs=$2 keys=()
  for _ in $(seq 1 "$downs"); do keys+=(Down); done
  open_menu "$1" alt+v
  xdotool key "${keys[@]}" Return
}

wait_dialog_and_accept() {
  local dialog
  dialog=$(wait_window "$1")
  xdotool windowactivate --sync "$dialog" key Return
  wait_window_gone "$1"
}

start_x
start_app "$1"
win=$(wait_window '^Velkan$')
wait_prop "$win" _NET_WM_STATE "" "$ABOVE"
wait_until "the window at its first-run size" output_is 655x432 outer_size "$win"
before=$(place "$win")

# On top: the bar's button switches it off, the menu on, the button off again.
click_bar "$win" 37
wait_prop "$win" _NET_WM_STATE ! "$ABOVE"
view_menu "$win" 0
wait_prop "$win" _NET_WM_STATE "" "$ABOVE"
click_bar "$win" 37
wait_prop "$win" _NET_WM_STATE ! "$ABOVE"
check "same window, same place" "$win $before" \
  "$(window_named '^Velkan$') $(place "$win")"

# Opacity: the translucency button, then the slider from the keyboard.
click_bar "$win" 93
opacity_is "$win" 155
click_bar "$win" 93
opacity_is "$win" 255
click_bar "$win" 120            # a click on the track moves it one page
opacity_is "$win" 245
xdotool key Home
opacity_is "$win" 55

# Word wrap off, the font two points larger, the background colour confirmed
# as it is offered.
view_menu "$win" 1
xdotool key ctrl+shift+b ctrl+shift+b
view_menu "$win" 5
wait_dialog_and_accept '^色を選択$'

request_close "$win"
wait_exit
ini="$APP_DIR/Velkan2018.ini"
[ -f "$ini" ] || fail "no settings file beside the program"
# Xvfb's screen is 1280 x 900 with no panel: the first window was centred.
expected=$(printf '%s\n' '[Form]' 'TOP=234' 'Left=312' 'Height=432' 'Width=655' '[Memo]' 'Color=clWhite' \
  '[Font]' 'Style=0' 'Pitch=0' 'Size=14' 'Name=HGPｺﾞｼｯｸM' 'Color=clBlack' \
  '[TrackB]' 'Posi=55' '[Front]' 'Flg=0' '[FormMigi]' 'Flg=0')
check "settings file" "$expected" "$(cat "$ini")"


# The next start finds it all again; closing writes the same file.
start_app "$1"
win=$(wait_window '^Velkan$')
opacity_is "$win" 55
wait_prop "$win" _NET_WM_STATE ! "$ABOVE"
check_until "the window where it was" "$before" place "$win"
request_close "$win"
wait_exit
check "settings file after the second run" "$expected" "$(cat "$ini")"

# 入力中は不透明 (the last item of the menu): opaque while the program is
# active, the slider's opacity while another program's window is.
xmessage -title other -geometry 200x80+900+700 "another program" >/dev/null 2>&1 &
E2E_PIDS+=($!)
other=$(wait_window '^other$')
start_app "$1"
win=$(wait_window '^Velkan$')
opacity_is "$win" 55
view_menu "$win" 6
opacity_is "$win" 255
xdotool windowactivate --sync "$other"
opacity_is "$win" 55
xdotool windowactivate --sync "$win"
opacity_is "$win" 255
# The About window shows the slider's opacity; the program stays active.
open_menu "$win" alt+h
xdotool key Return
about=$(wait_window 'Velkanについて')
opacity_is "$about" 55
opacity_is "$win" 255
xdotool windowactivate --sync "$about" key Escape
wait_window_gone 'Velkanについて'
xdotool windowactivate --sync "$other"
opacity_is "$win" 55
request_close "$win"
wait_exit
# Closing the About window put the main window on top again.
with_option=${expected/Posi=55/Posi=55$'\n'OpaqueWhileActive=1}
with_option=${with_option/'[Front]'$'\n''Flg=0'/'[Front]'$'\n''Flg=1'}
check "the option kept beside the slider" "$with_option" "$(cat "$ini")"

# The next start has it on; turned off, it is kept as off.
start_app "$1"
win=$(wait_window '^Velkan$')
xdotool windowactivate --sync "$win"
opacity_is "$win" 255
view_menu "$win" 6
opacity_is "$win" 55
request_close "$win"
wait_exit
check "the option kept as off" "${with_option/OpaqueWhileActive=1/OpaqueWhileActive=0}" "$(cat "$ini")"
echo "1 passed, 0 failed"
