#!/usr/bin/env bash
# Characters written with more than one code point, on the real binary: an
# accent written apart, a kana with the combining voiced mark, a kanji with
# its variation selector, a heart with the emoji selector, a thumbs-up with
# a skin tone, a flag, a family joined by ZWJ and a keycap. Shift+Right
# selects each whole (the clipboard gets all of it), Delete takes each whole,
# and Backspace after it takes a flag, a keycap and an emoji sequence whole,
# but only the mark or the selector that ends an accented letter or a
# kanji's variation, as typing added it.
source "$(dirname "$0")/lib.sh"

characters=(
  $'e\u0301' $'\u304b\u3099' $'\u845b\U000E0100' $'\u2764\uFE0F'
  $'\U0001F44D\U0001F3FD' $'\U0001F1EF\U0001F1F5' $'\U0001F468\u200D\U0001F469\u200D\U0001F467' $'1\uFE0F\u20E3'
)
# What Backspace after each leaves before its x.
left_by_backspace=($'e' $'\u304b' $'\u845b' '' '' '' '' '')

file="$E2E_TMP/characters.txt"
: >"$file"
for c in "${characters[@]}" "${characters[@]}"; do printf '%sx\r\n' "$c" >>"$file"; done

start_x
start_app "$1" "$file"
win=$(wait_window "^$file\$")
xdotool windowactivate --sync "$win"
xdotool key ctrl+Home

# The first eight lines: each character selected whole, then deleted whole.
for c in "${characters[@]}"; do
  check "Shift+Right selects $c whole" "$c" "$(copied Home shift+Right ctrl+c)"
  xdotool key Home Delete Down
done
# The next eight: a step over each, then Backspace.
for c in "${characters[@]}"; do
  xdotool key Home Right BackSpace Down
done

expected=""
for c in "${characters[@]}"; do expected+="x"$'\n'; done
for left in "${left_by_backspace[@]}"; do expected+="${left}x"$'\n'; done
check "Delete took each character whole, Backspace as it should" "$expected" "$(copied ctrl+a ctrl+c)"$'\n'

request_close "$win"
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+n
wait_exit
echo "1 passed, 0 failed"
