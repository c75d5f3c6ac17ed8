#!/usr/bin/env bash
# The command line of the real program: the help and the version without a
# display, an unknown option refused, and files whose names look like
# options opened after "--".
source "$(dirname "$0")/lib.sh"
bin=$(realpath "$1")
passed=0

# Runs the program without any display; sets code, out and err.
run_headless() {
  code=0
  timeout 30 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin" "$@" \
    >"$E2E_TMP/out" 2>"$E2E_TMP/err" || code=$?
  out=$(cat "$E2E_TMP/out")
  err=$(cat "$E2E_TMP/err")
}

# Waits until the clipboard holds the expected text.
wait_clipboard() {
  local what=$1 expected=$2
  for _ in $(seq 1 50); do
    [ "$(clipboard)" = "$expected" ] && break
    sleep 0.1
  done
  check "$what" "$expected" "$(clipboard)"
}

# --- the help, the version and a refusal, with no display ------------------
run_headless --help
check "--help ends well" 0 "$code"
[[ "$out" == "使い方: Velkan2018 [オプション] [ファイル]"* ]] || fail "--help printed: '$out'"
[[ "$out" == *"--version"* ]] || fail "--help names no --version"
check "--help says nothing on standard error" "" "$err"

run_headless -h
check "-h ends well" 0 "$code"
[[ "$out" == "使い方:"* ]] || fail "-h printed: '$out'"

run_headless --version
check "--version ends well" 0 "$code"
[[ "$out" =~ ^Velkan2018\ [0-9]+\.[0-9]+$ ]] || fail "--version printed: '$out'"
check "--version says nothing on standard error" "" "$err"

run_headless --bogus memo.txt
check "an unknown option is refused" 2 "$code"
check "nothing on standard output" "" "$out"
[[ "$err" == *"--bogus"* && "$err" == *"--help"* ]] || fail "the refusal said: '$err'"

run_headless -reverse
check "a Qt option is no option of ours" 2 "$code"
[[ "$err" == *"-reverse"* ]] || fail "the refusal said: '$err'"
passed=$((passed + 1))

# --- files named like options, after "--" ------------------------------------
start_x
mkdir -p "$E2E_TMP/work"
cd "$E2E_TMP/work"
printf 'named --help' >./--help
printf 'named -reverse' >./-reverse

for name in --help -reverse; do
  # Further arguments are ignored, Qt's option names among them.
  start_app "$bin" -- "$name" -style -platform
  win=$(wait_window "^$name\$")
  check "the title is the name as given" "$name" "$(window_title "$win")"
  xdotool windowactivate --sync "$win"
  xdotool key ctrl+a ctrl+c
  wait_clipboard "the file $name was opened" "named $name"
  request_close "$win"
  prompt=$(wait_window '^確認$')   # a file from the command line counts as modified
  xdotool windowactivate --sync "$prompt" key alt+n
  wait_exit
  check "the file $name is unchanged" "named $name" "$(cat "./$name")"
done
passed=$((passed + 1))

echo "$passed passed, 0 failed"
