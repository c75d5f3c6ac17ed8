#!/usr/bin/env bash
# The journal of unsaved text on the real program: typed text outlives
# kill -9 and comes back at the next start, with the file's path and code
# page 932, so Save writes it where and how the file was; two programs
# never take each other's journals; SIGTERM writes the settings and keeps
# the text; a damaged journal is put aside and the program starts.
source "$(dirname "$0")/lib.sh"
start_x
passed=0

# A portable copy keeps its journals beside its settings.
journals() {
  echo "$E2E_TMP/app/Velkan2018-journal"
}

# True when one of the journals holds the text (as UTF-16LE).
journal_holds() {
  local hex f
  hex=$(printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -tx1 -v | tr -d ' \n')
  for f in "$(journals)"/*.journal; do
    [ -e "$f" ] || continue
    od -An -tx1 -v "$f" | tr -d ' \n' | grep -q "$hex" && return 0
  done
  return 1
}

wait_journal() {
  for _ in $(seq 1 100); do
    journal_holds "$1" && { echo "ok: a journal holds '$1'"; return 0; }
    sleep 0.1
  done
  fail "no journal holds '$1'"
}

# Fails when a window of that name is shown. Asked once the main window is
# up: any question at start comes before it.
no_window() {
  local pattern=$1
  if xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; then
    fail "a window named '$pattern' is shown"
  fi
  echo "ok: no window named '$pattern'"
}

copy_memo() {
  xdotool key ctrl+a ctrl+c
  for _ in $(seq 1 30); do
    [ "$(clipboard)" = "$1" ] && break
    sleep 0.1
  done
  check "$2" "$1" "$(clipboard)"
}

killed() {
  kill -9 "$1"
  wait "$1" 2>/dev/null || true
}

# --- kill -9 after typing into a code page 932 file; a second program runs --
sjis="$E2E_TMP/sjis.txt"
printf '\x93\xfa\x96\x7b\x8c\xea\r\n' >"$sjis"
start_app "$1" "$sjis"
first=$APP_PID
win=$(wait_window "^$sjis\$")
xdotool windowactivate --sync "$win"
xdotool key ctrl+a ctrl+e   # selection off, to the last line
xdotool type --delay 20 "added"
wait_journal "added"

# A second program, started while the first runs, offers nothing of it.
launch
second=$APP_PID
other=$(wait_window '^Velkan$')
no_window '^確認$'
xdotool windowactivate --sync "$other"
xdotool type --delay 20 "second's"
wait_journal "second's"
killed "$first"

# The next start offers the first one's text, not the second's.
launch
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+y
win=$(wait_window "^$sjis\$")
check "the path came back as the caption" "$sjis" "$(window_title "$win")"
xdotool windowactivate --sync "$win"
copy_memo "$(printf '日本語\nadded')" "the typed text came back"
xdotool key ctrl+s
check_bytes "Save wrote code page 932 to the file" "$sjis" '\x93\xfa\x96\x7b\x8c\xea\r\nadded'
request_close "$win"   # saved: no question
wait_exit
passed=$((passed + 1))

# --- the second one, killed too, is offered next ------------------------------
killed "$second"
launch
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+y
win=$(wait_window '^Velkan$')
xdotool windowactivate --sync "$win"
copy_memo "second's" "the second program's text came back"
request_close "$win"
prompt=$(wait_window '^確認$')   # restored text is unsaved text
xdotool windowactivate --sync "$prompt" key alt+n
wait_exit
left=$(find "$(journals)" -type f | wc -l)
check "a clean end leaves no journal and no lock" "0" "$left"
passed=$((passed + 1))

# --- SIGTERM: settings written, the text kept -----------------------------------
rm -f "$APP_DIR/Velkan2018.ini"
launch
win=$(wait_window '^Velkan$')
xdotool windowactivate --sync "$win"
xdotool type --delay 20 "terminated"
copy_memo "terminated" "typed before SIGTERM"   # within the journal's delay
kill -TERM "$APP_PID"
wait_exit
[ -s "$APP_DIR/Velkan2018.ini" ] || fail "SIGTERM did not write the settings file"
echo "ok: SIGTERM wrote the settings file"
journal_holds "terminated" || fail "SIGTERM did not keep the typed text"
echo "ok: SIGTERM kept the typed text"
launch
prompt=$(wait_window '^確認$')
xdotool windowactivate --sync "$prompt" key alt+n   # discard it
win=$(wait_window '^Velkan$')
journal_holds "terminated" && fail "a declined journal stayed"
echo "ok: a declined journal is removed"
request_close "$win"
wait_exit
passed=$((passed + 1))

# --- a damaged journal is put aside; the program starts --------------------------
printf 'VLKNJRNL\001\000\000\000garbage' >"$(journals)/ffffffffffffffff.journal"
launch
notice=$(wait_window '^Velkan2018$')
xdotool windowactivate --sync "$notice" key Return
win=$(wait_window '^Velkan$')
[ ! -e "$(journals)/ffffffffffffffff.journal" ] || fail "the damaged journal stayed in place"
aside=$(find "$(journals)" -name 'ffffffffffffffff.journal.damaged-*' | wc -l)
check "the damaged journal was kept aside" "1" "$aside"
request_close "$win"
wait_exit
passed=$((passed + 1))

echo "$passed passed, 0 failed"
