#!/usr/bin/env bash
# Saves of a big file by the real program: a save killed while it writes
# leaves no file behind, a save in place killed while it writes is finished
# at the next start, and of two programs that save the same file at
# nearly the same time, the second asks before it overwrites the first's.
# Loading and saving tens of megabytes takes a while under the sanitizers.
E2E_TIMEOUT=${E2E_TIMEOUT:-60}
source "$(dirname "$0")/lib.sh"
start_x

big="$E2E_TMP/big.txt"
head -c 30000000 < <(yes 'a line of a big text file, saved by two programs at once') >"$big"

leftovers() {
  find "$E2E_TMP" -maxdepth 1 -name '.velkan2018-*' | wc -l
}

two_windows() {
  [ "$(xdotool search --onlyvisible --name "^$big\$" 2>/dev/null | wc -l)" -eq 2 ]
}

# --- two programs save the same file within a moment ---------------------
# Whichever finishes last finds the file changed since it looked: it asks,
# and Escape keeps the other's save.
start_app "$1" "$big"
first_pid=$APP_PID
launch "$big"
second_pid=$APP_PID
wait_until "both programs to load the file" two_windows
for w in $(xdotool search --onlyvisible --name "^$big\$"); do
  if [ "$(xdotool getwindowpid "$w")" = "$first_pid" ]; then first=$w; else second=$w; fi
done
xdotool windowactivate --sync "$first" key ctrl+End
xdotool type --delay 20 "first"
xdotool windowactivate --sync "$second" key ctrl+End
xdotool type --delay 20 "second"
xdotool windowactivate --sync "$first" key ctrl+s
xdotool windowactivate --sync "$second" key ctrl+s
prompt=$(wait_window '^確認$')
if [ "$(xdotool getwindowpid "$prompt")" = "$first_pid" ]; then stands=second; else stands=first; fi
xdotool windowactivate --sync "$prompt" key Escape
wait_window_gone '^確認$'
check_until "the save that finished first stands" "$stands" tail -c ${#stands} "$big"
check "no file is left beside it" 0 "$(leftovers)"
kill -9 "$first_pid" "$second_pid" 2>/dev/null || true
wait "$first_pid" "$second_pid" 2>/dev/null || true
rm -rf "$APP_DIR/Velkan2018-journal"   # their unsaved text is of no use below

# --- a save killed while it writes ----------------------------------------
head -c 50000000 < <(yes 'a line of a big text file, saved and killed') >"$big"
cp "$big" "$E2E_TMP/old"
launch "$big"
win=$(wait_window "^$big\$")
xdotool windowactivate --sync "$win" key ctrl+End
xdotool type --delay 20 "x"
xdotool key ctrl+s
sleep 0.2
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
check "the killed save left no file behind" 0 "$(leftovers)"
whole() {
  cmp -s "$big" "$E2E_TMP/old" && echo old
  [ "$(tail -c 1 "$big")" = x ] && echo new
  return 0
}
check_matches "the file is whole, old or new" '^(old|new)$' "$(whole)"

# --- a save in place killed while it writes --------------------------------
# A file with a second name is written where it stands. Killed at whatever
# moment, the file is whole again, under both names, once the program has
# started once more: the start finishes the write and says which file it
# mended.
rm -rf "$APP_DIR/Velkan2018-journal"
head -n 900000 < <(yes 'a line of a big text file with a second name') >"$big"
ln -f "$big" "$E2E_TMP/second-name"

# Answers the questions of a start until the main window is up: the notice
# of a finished save (noted in $E2E_TMP/mended) and the journal's offer to
# restore (kept for later).
settle_start() {
  local w
  rm -f "$E2E_TMP/mended"
  for _ in $(seq 1 600); do
    w=$(window_named '^Velkan2018$' || true)
    if [ -n "$w" ]; then
      touch "$E2E_TMP/mended"
      xdotool windowactivate --sync "$w" key Return
      sleep 0.3
      continue
    fi
    w=$(window_named '^確認$' || true)
    if [ -n "$w" ]; then
      xdotool windowactivate --sync "$w" key Escape
      sleep 0.3
      continue
    fi
    [ -n "$(window_named '^Velkan$' || true)" ] && return 0
    sleep 0.1
  done
  fail "the program did not start"
}

# The record of the new content appears, whole and synced, right before the
# file is first touched: kills timed from it land inside the write.
record_kept() {
  compgen -G "$APP_DIR/Velkan2018-journal/*.rewrite" >/dev/null
}

mended=0
moments="0.03 1.5 record+0 record+0.005 record+0.02"
for moment in $moments; do
  cp "$big" "$E2E_TMP/old"
  { printf x; sed 's/\r*$/\r/' "$E2E_TMP/old"; } >"$E2E_TMP/new"   # the memo writes CR LF breaks
  launch "$big"
  win=$(wait_window "^$big\$")
  xdotool windowactivate --sync "$win" key ctrl+Home
  xdotool type --delay 20 "x"
  xdotool key ctrl+s
  case $moment in
    record+*)
      for _ in $(seq 1 5000); do record_kept && break; sleep 0.001; done
      sleep "${moment#record+}" ;;
    *) sleep "$moment" ;;
  esac
  kill -9 "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  launch
  settle_start
  [ -e "$E2E_TMP/mended" ] && mended=$((mended + 1))
  state="$(cmp -s "$big" "$E2E_TMP/old" && echo old; cmp -s "$big" "$E2E_TMP/new" && echo new; true)"
  echo "killed at $moment s: the file is ${state:-damaged}$([ -e "$E2E_TMP/mended" ] && echo ", finished at the next start")"
  check_matches "killed at $moment s into the save in place, the file is whole, old or new" '^(old|new)$' "$state"
  check "its second name shows the same" same "$(cmp -s "$big" "$E2E_TMP/second-name" && echo same)"
  check "no record is left" 0 "$(find "$APP_DIR/Velkan2018-journal" -name '*.rewrite*' | wc -l)"
  kill -9 "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  rm -rf "$APP_DIR/Velkan2018-journal"
done
check_matches "some kills landed inside the write, and the start finished it" '^[1-9]' "$mended"
echo "1 passed, 0 failed"
