#!/usr/bin/env bash
# Documents on the real program: a file named on the command line, Save,
# Save As and Open through the real file dialogs (overwrite question
# included), and the save prompt at close answered each way.
source "$(dirname "$0")/lib.sh"
start_x
passed=0

# Waits until the window's title is the expected one.
wait_title() {
  check_until "title" "$2" window_title "$1"
}

# Runs a File menu item of the window by its place in the menu (0: 新規,
# 1: ファイルを開く, 2: 名前を付けて保存).
file_menu() {
  local win=$1 downs=$2
  open_menu "$win" alt+f
  for _ in $(seq 1 "$downs"); do
    xdotool key Down
  done
  xdotool key Return
}

# Types a full path into the file dialog that is open and accepts it.
answer_file_dialog() {
  local path=$1 dialog
  dialog=$(wait_window '名前を付けて保存|Save As|開く|Open')
  xdotool windowactivate --sync "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 10 "$path"
  xdotool key Return
}

# --- a file on the command line, Save, and Yes at the close -----------------
doc="$E2E_TMP/doc.txt"
printf '一行目\nsecond line\n' >"$doc"
start_app "$1" "$doc"
win=$(wait_window "^$doc\$")
check "the title is the file's path" "$doc" "$(window_title "$win")"
xdotool windowactivate --sync "$win"
check "the file's text reached the memo" "$(printf '一行目\nsecond line\n')" "$(copied ctrl+a ctrl+c)"
xdotool key ctrl+a ctrl+e   # selection off, to the end
xdotool type --delay 20 "added"
xdotool key ctrl+s
check_bytes "Ctrl+S wrote the text with CR LF breaks" "$doc" '一行目\r\nsecond line\r\nadded'
xdotool type --delay 20 "!"
request_close "$win"
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+y
wait_exit
check_bytes "Yes at the close saved first" "$doc" '一行目\r\nsecond line\r\nadded!'
passed=$((passed + 1))

# --- code page 932 comes back byte for byte ------------------------------------
sjis="$E2E_TMP/sjis.txt"
printf '\x93\xfa\x96\x7b\x8c\xea\r\n\x83\x5c\x81\x60\r\n' >"$sjis"
start_app "$1" "$sjis"
win=$(wait_window "^$sjis\$")
xdotool windowactivate --sync "$win"
check "code page 932 decoded" "$(printf '日本語\nソ～\n')" "$(copied ctrl+a ctrl+c)"
xdotool key ctrl+a ctrl+s
check_bytes "saved unchanged in code page 932" "$sjis" '\x93\xfa\x96\x7b\x8c\xea\r\n\x83\x5c\x81\x60\r\n'
request_close "$win"   # saved: no question
wait_exit
passed=$((passed + 1))

# --- EUC-JP and ISO-2022-JP files as other programs wrote them ----------------
# Each shows the text that glibc's iconv reads in it, and comes back byte for
# byte when saved unchanged; what is typed is saved in the file's encoding.
japanese=$(dirname "$0")/../document/japanese
for name in euc-jp-prose:EUC-JP euc-jp-from-cp932:EUC-JP iso-2022-jp-mail:ISO-2022-JP iso-2022-jp-old:ISO-2022-JP; do
  file="$E2E_TMP/${name%%:*}.txt"
  cp "$japanese/${name%%:*}.txt" "$file"
  cp "$file" "$E2E_TMP/original"
  start_app "$1" "$file"
  win=$(wait_window "^$file\$")
  xdotool windowactivate --sync "$win"
  check "$name decoded" "$(iconv -f "${name##*:}" -t UTF-8 "$file" | tr -d '\r')" "$(copied ctrl+a ctrl+c)"
  inode=$(stat -c %i "$file")
  xdotool key ctrl+a ctrl+s
  # A save puts a new file in the old one's place.
  wait_until "$name saved" not output_is "$inode" stat -c %i "$file"
  cmp -s "$E2E_TMP/original" "$file" || fail "$name: saved unchanged, the bytes differ"
  echo "ok: $name saved unchanged byte for byte"
  xdotool key ctrl+e
  xdotool type --delay 20 "!"
  xdotool key ctrl+s
  printf '!' | cat "$E2E_TMP/original" - >"$E2E_TMP/expected"
  poll cmp -s "$E2E_TMP/expected" "$file" || fail "$name: typed text not saved in its encoding"
  echo "ok: $name saved with the typed text"
  request_close "$win"
  wait_exit
  passed=$((passed + 1))
done

# --- Save As and Open through the real dialogs; No at the close --------------
start_app "$1"
win=$(wait_window '^Velkan$')
xdotool windowactivate --sync "$win"
xdotool type --delay 20 "hello"
new="$E2E_TMP/new.txt"
file_menu "$win" 2
answer_file_dialog "$new"
wait_title "$win" "$new"
check_bytes "Save As wrote UTF-8 without a mark" "$new" 'hello'

xdotool windowactivate --sync "$win"
xdotool type --delay 20 " again"
file_menu "$win" 2
answer_file_dialog "$new"
# The dialog asks before it replaces the file: a second window of its title.
save_windows() {
  xdotool search --onlyvisible --name '名前を付けて保存|Save As' 2>/dev/null | wc -l
}
check_until "the overwrite question is shown" "2" save_windows
check_bytes "nothing written before the answer" "$new" 'hello'
xdotool key alt+y
check_bytes "Save As over an existing file after the question" "$new" 'hello again'

xdotool windowactivate --sync "$win"
xdotool type --delay 20 " unsaved"
file_menu "$win" 1
prompt=$(wait_window '^確認$')   # Open asks before it replaces unsaved text
xdotool windowactivate --sync "$prompt" key alt+n
answer_file_dialog "$sjis"
wait_title "$win" "$sjis"
xdotool windowactivate --sync "$win"
check "Open loaded the file" "$(printf '日本語\nソ～\n')" "$(copied ctrl+a ctrl+c)"
xdotool key ctrl+a ctrl+e
xdotool type --delay 20 "x"
request_close "$win"
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+n
wait_exit
check_bytes "No at the close left the file alone" "$sjis" '\x93\xfa\x96\x7b\x8c\xea\r\n\x83\x5c\x81\x60\r\n'
check_bytes "and the other file too" "$new" 'hello again'
passed=$((passed + 1))

echo "$passed passed, 0 failed"
