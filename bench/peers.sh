#!/usr/bin/env bash
# Times a text editor opening a file, the same way for every editor, so that
# Velkan2018 can be compared with other Linux editors.
#
#   bench/peers.sh [--wrap on|off] FILE EDITOR_COMMAND...
#   bench/peers.sh [--wrap on|off] --all FILE
#   bench/peers.sh --make-file SIZE_MB lines|shortlines|longline OUT
#   bench/peers.sh --install
#
# One row per editor:
#   window s  launch until a top-level window of the editor is mapped
#   idle s    launch until its CPU time (utime+stime of the editor and its
#             children) stops growing for a whole second (one tick, 1 % of
#             a core, is allowed in it: a blinking caret), that second not
#             counted; measured only once the window is up
#   cpu s     CPU time the editor and its children used by then (tells a
#             busy editor from one that only ticks now and then)
#   peak MiB  VmHWM of the editor process, read last just before it is killed
# --all runs every editor PEERS_ROUNDS times (default 3), in turns, then
# gives each editor's median idle s and ours as a share of KWrite's,
# beside its target. The Xvfb the script starts gets a window manager
# (openbox) when there is one, as a desktop would.
# Each editor gets a fresh HOME and XDG directories (no settings, no session
# restore, no crash-recovery journal) and, when dbus-run-session exists, its
# own session bus so that single-instance editors cannot hand the file over
# to a copy that is already running. Our own program runs as a copy in a
# folder of its own, where it keeps its settings file (the word wrap of
# --wrap goes there). Without $DISPLAY an Xvfb is started.
#
# Environment: VELKAN_BIN (default build/bin/Velkan2018), PEERS_TIMEOUT
# (seconds, default 120), PEERS_QUIET (seconds of flat CPU, default 1).
set -euo pipefail

timeout_s=${PEERS_TIMEOUT:-120}
quiet_s=${PEERS_QUIET:-1}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
velkan_bin=${VELKAN_BIN:-$here/../build/bin/Velkan2018}
peers=(featherpad kwrite mousepad)
clk_tck=$(getconf CLK_TCK)

usage() {
  sed -n '5,8s/^#  //p' "${BASH_SOURCE[0]}" >&2
  exit 2
}

die() { echo "peers.sh: $*" >&2; exit 1; }

# ---------------------------------------------------------------- test files

make_file() {
  local size_mb=$1 kind=$2 out=$3
  [[ $kind == lines || $kind == shortlines || $kind == longline ]] || die "KIND must be lines, shortlines or longline"
  python3 - "$size_mb" "$kind" "$out" <<'PY'
import random, sys

size_mb, kind, out = float(sys.argv[1]), sys.argv[2], sys.argv[3]
target = int(size_mb * 1024 * 1024)
rnd = random.Random(20180401)

hira = [chr(c) for c in range(0x3041, 0x3094)]
kata = [chr(c) for c in range(0x30A1, 0x30F7)] + ["ー"]
kanji = list("日本語文字列表示編集検索置換保存開閉設定行列番号時間年月"
             "週曜午前後今明昨朝昼夜上下左右中大小高低長短新古多少前後"
             "会社員学校先生電話手紙仕事計画予定資料確認連絡報告相談")
punct = list("、。「」（）・！？")
words = ["memo", "Velkan", "text", "file", "line", "edit", "2018", "Qt",
         "search", "replace", "the", "quick", "brown", "fox", "OK", "ID",
         "12:30", "v1.0", "http://example.com/", "#include", "x = y + 1;"]

def chunk():
    r = rnd.random()
    if r < 0.30:
        return "".join(rnd.choice(hira) for _ in range(rnd.randint(2, 8)))
    if r < 0.45:
        return "".join(rnd.choice(kata) for _ in range(rnd.randint(2, 6)))
    if r < 0.65:
        return "".join(rnd.choice(kanji) for _ in range(rnd.randint(1, 4)))
    if r < 0.75:
        return rnd.choice(punct)
    return " " + rnd.choice(words) + " "

def line(n):
    parts, length = [], 0
    while length < n:
        c = chunk()[: n - length]
        parts.append(c)
        length += len(c)
    return "".join(parts)

def short_word():
    r = rnd.random()
    if r < 0.25:
        return "".join(rnd.choice(hira) for _ in range(rnd.randint(1, 5)))
    if r < 0.35:
        return "".join(rnd.choice(kata) for _ in range(rnd.randint(1, 4)))
    if r < 0.50:
        return "".join(rnd.choice(kanji) for _ in range(rnd.randint(1, 3)))
    return rnd.choice(words[:16])

def short_line():
    # 0 to 12 Japanese and ASCII words, 8 % of the lines empty: about 43
    # bytes a line in UTF-8.
    if rnd.random() < 0.08:
        return ""
    return " ".join(short_word() for _ in range(rnd.randint(1, 12)))

with open(out, "wb") as f:
    written = 0
    if kind == "shortlines":
        while written < target:
            b = (short_line() + "\r\n").encode("utf-8")
            f.write(b)
            written += len(b)
    elif kind == "lines":
        while written < target:
            b = (line(rnd.randint(20, 180)) + "\r\n").encode("utf-8")
            f.write(b)
            written += len(b)
    else:
        while written < target:
            b = chunk().encode("utf-8")
            if written + len(b) > target:
                # finish on whole characters, never on a partial sequence
                b = b.decode("utf-8")
                while b and written + len(b.encode("utf-8")) > target:
                    b = b[:-1]
                b = b.encode("utf-8")
                if not b:
                    break
            f.write(b)
            written += len(b)
PY
}

# ---------------------------------------------------------------- display

tmp_root=$(mktemp -d "${TMPDIR:-/tmp}/peers.XXXXXX")
xvfb_pid=
wm_pid=
run_pgid=

cleanup() {
  set +e
  if [[ -n $run_pgid ]]; then
    kill -KILL -- "-$run_pgid" 2>/dev/null
  fi
  if [[ -n $wm_pid ]]; then
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
  fi
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$tmp_root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ensure_display() {
  [[ -n ${DISPLAY:-} ]] && return
  command -v Xvfb >/dev/null || die "no \$DISPLAY and no Xvfb (try --install)"
  local fdfile=$tmp_root/displayfd n
  : >"$fdfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
    3>"$fdfile" >"$tmp_root/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    # only a whole line counts: a number read before its newline may be cut short
    n=
    read -r n <"$fdfile" || n=
    [[ -n $n ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || die "Xvfb failed: $(tail -3 "$tmp_root/xvfb.log")"
    sleep 0.1
  done
  [[ -n ${n:-} ]] || die "Xvfb did not report a display"
  export DISPLAY=:$n
  # A desktop frames, places and focuses the window (the caret blinks): a
  # window manager does the same here, when there is one.
  if command -v openbox >/dev/null; then
    openbox --sm-disable >"$tmp_root/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
}

# ---------------------------------------------------------------- /proc

# These run twenty times a second next to the editor being measured, so they
# read /proc with builtins only and hand results back in globals: a fork per
# call would cost the editor CPU time on a small machine.

# pids=(PID and all its descendants), skipping a session bus daemon and
# anything it has started: those belong to the desktop, not to the editor.
collect_tree() {
  local pid=$1 comm f k
  local -a kids
  read -r comm 2>/dev/null <"/proc/$pid/comm" || return 0
  [[ $comm == dbus-daemon ]] && return 0
  pids+=("$pid")
  for f in /proc/"$pid"/task/*/children; do
    kids=()
    read -r -a kids 2>/dev/null <"$f" || true
    for k in "${kids[@]}"; do collect_tree "$k"; done
  done
}

# ticks=clock ticks used so far by the pids given.
read_ticks() {
  local pid stat
  local -a f
  ticks=0
  for pid; do
    read -r stat 2>/dev/null <"/proc/$pid/stat" || continue
    read -r -a f <<<"${stat##*) }"  # fields from 3 on; comm may hold spaces
    ticks=$(( ticks + f[11] + f[12] ))  # utime, stime (fields 14 and 15)
  done
}

# peak=max(peak, VmHWM of the pid in KiB)
update_peak() {
  local line
  local -a f
  { while read -r line; do
      if [[ $line == VmHWM:* ]]; then
        read -r -a f <<<"$line"
        (( f[1] > peak )) && peak=${f[1]}
        break
      fi
    done <"/proc/$1/status"; } 2>/dev/null || true   # gone already
}

# Sleeps without starting a process: waits on a fifo nobody writes to.
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }

window_of() {
  local pid
  for pid; do
    xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1 && return 0
  done
  return 1
}

secs() { awk -v us="$1" 'BEGIN { printf "%.2f", us / 1e6 }'; }

# ---------------------------------------------------------------- one run

print_header() {
  printf '%-12s %-5s %9s %9s %9s %7s %9s  %s\n' \
    editor wrap "size MiB" "window s" "idle s" "cpu s" "peak MiB" note
}

# run_one LABEL WRAP FILE CMD... : launches CMD FILE and prints a table row.
run_one() {
  local label=$1 wrap=$2 file=$3; shift 3
  local dir home log size_mib
  dir=$(mktemp -d "$tmp_root/run.XXXXXX")
  home=$dir/home log=$dir/log
  mkdir -p "$home"/{.config,.local/state,.cache,.local/share,runtime}
  chmod 700 "$home/runtime"
  size_mib=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')

  local -a launch=(env -u WAYLAND_DISPLAY -u SESSION_MANAGER
    HOME="$home" XDG_CONFIG_HOME="$home/.config"
    XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache"
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/runtime"
    QT_QPA_PLATFORM=xcb GDK_BACKEND=x11 NO_AT_BRIDGE=1)
  if command -v dbus-run-session >/dev/null; then
    launch+=(dbus-run-session --)
  else
    launch+=(DBUS_SESSION_BUS_ADDRESS=disabled:)
  fi

  local t0 pid
  t0=${EPOCHREALTIME/./}
  # setsid gives the run its own process group, so that the whole of it can
  # be stopped at once; it does not fork here, so $! is the launched process.
  setsid "${launch[@]}" "$@" "$file" </dev/null >"$log" 2>&1 &
  pid=$!
  run_pgid=$pid

  local deadline=$(( t0 + timeout_s * 1000000 )) quiet_us=$(( quiet_s * 1000000 ))
  local k2 editor='' t win='' idle='' last_change=$t0 last_ticks=-1 quiet_base=0 ticks peak=0 k note=''
  local -a pids kids
  [[ ${launch[-1]} == -- ]] || editor=$pid
  while :; do
    t=${EPOCHREALTIME/./}
    k=
    read -r k 2>/dev/null <"/proc/$pid/stat" || true
    if [[ -z $k || $k == *") Z "* ]]; then
      note="exited early: $({ grep -v '^dbus-daemon\[' "$log" || true; } | tail -c 300 | tr '\n' ' ')"
      break
    fi
    # below the bus wrapper, the editor is the child that is not the bus
    if [[ -z $editor ]]; then
      kids=()
      read -r -a kids 2>/dev/null <"/proc/$pid/task/$pid/children" || true
      for k in "${kids[@]}"; do
        read -r k2 2>/dev/null <"/proc/$k/comm" || continue
        [[ $k2 == dbus-daemon || $k2 == dbus-run-sessio* ]] || { editor=$k; break; }
      done
    fi
    [[ -n $editor ]] && update_peak "$editor"
    pids=()
    collect_tree "$pid"
    if [[ -z $win ]] && window_of "${pids[@]}"; then
      win=$(( t - t0 ))
    fi
    read_ticks "${pids[@]}"
    # A quiet second may hold one tick (1 % of a core: a caret that blinks,
    # a clock that wakes); more starts the second again.
    if (( last_ticks < 0 || ticks > quiet_base + 1 )); then
      quiet_base=$ticks last_change=$t
    fi
    last_ticks=$ticks
    if [[ -n $win ]] && (( t - last_change >= quiet_us )); then
      idle=$(( last_change - t0 ))
      break
    fi
    (( t >= deadline )) && break
    nap 0.05
  done

  [[ -n $editor ]] && update_peak "$editor"
  kill -TERM -- "-$pid" 2>/dev/null || true
  for _ in {1..30}; do                 # up to 3 s for the launched process
    k=
    read -r k 2>/dev/null <"/proc/$pid/stat" || true
    [[ -z $k || $k == *") Z "* ]] && break
    nap 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  run_pgid=
  rm -rf "$dir"

  [[ -n $idle ]] && idle_of[$label]+=" $idle"
  local none=">$timeout_s"
  [[ -n $note ]] && none=-
  printf '%-12s %-5s %9s %9s %9s %7s %9s  %s\n' "$label" "$wrap" "$size_mib" \
    "$( [[ -n $win ]] && secs "$win" || echo "$none")" \
    "$( [[ -n $idle ]] && secs "$idle" || echo "$none")" \
    "$(awk -v t="$last_ticks" -v hz="$clk_tck" 'BEGIN { printf "%.2f", (t < 0 ? 0 : t) / hz }')" \
    "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" "$note"
}

# ---------------------------------------------------------------- main

# Each editor's launch-to-idle times in microseconds, by label, for the
# medians printed after --all.
declare -A idle_of=()
# --all runs every editor this many times, in turns.
rounds=${PEERS_ROUNDS:-3}
# Our open-to-idle as a share of KWrite's, measured in the same run.
idle_target=0.50

wrap=-
all=
while (( $# )); do
  case $1 in
    --install)
      [[ $# -eq 1 ]] || usage
      apt-get update
      apt-get install -y --no-install-recommends \
        xvfb xdotool x11-utils openbox featherpad kwrite mousepad
      exit ;;
    --make-file)
      [[ $# -eq 4 ]] || usage
      make_file "$2" "$3" "$4"
      exit ;;
    --wrap)
      [[ ${2:-} == on || ${2:-} == off ]] || usage
      wrap=$2; shift 2 ;;
    --all) all=1; shift ;;
    -h|--help) usage ;;
    *) break ;;
  esac
done

if [[ -n $all ]]; then
  [[ $# -eq 1 ]] || usage
else
  [[ $# -ge 2 ]] || usage
fi
file=$(realpath "$1"); shift
[[ -f $file ]] || die "no such file: $file"
command -v xdotool >/dev/null || die "xdotool is missing (try --install)"
ensure_display
mkfifo "$tmp_root/nap"
exec {nap_fd}<>"$tmp_root/nap"
print_header

# velkan_copy BIN : a copy of our program in a folder of its own, so that it
# keeps its settings file there and not beside the build's binary; with
# --wrap its word wrap is set in that file. Prints the copy's path.
velkan_copy() {
  local dir
  dir=$(mktemp -d "$tmp_root/velkan.XXXXXX")
  cp "$1" "$dir/Velkan2018"
  if [[ $wrap != - ]]; then
    printf '[FormMigi]\r\nFlg=%d\r\n' "$([[ $wrap == on ]] && echo 1 || echo 0)" >"$dir/Velkan2018.ini"
  fi
  echo "$dir/Velkan2018"
}

if [[ -n $all ]]; then
  for (( round = 1; round <= rounds; ++round )); do
    if [[ -x $velkan_bin ]]; then
      run_one Velkan2018 "$wrap" "$file" "$(velkan_copy "$velkan_bin")"
    elif (( round == 1 )); then
      echo "(skipping Velkan2018: $velkan_bin not built)" >&2
    fi
    for p in "${peers[@]}"; do
      if command -v "$p" >/dev/null; then
        run_one "$p" - "$file" "$p"
      elif (( round == 1 )); then
        echo "(skipping $p: not installed)" >&2
      fi
    done
  done
  median() { tr ' ' '\n' | sort -n | awk 'NF { v[n++] = $1 } END { if (n) print (n % 2 ? v[int(n / 2)] : (v[n / 2 - 1] + v[n / 2]) / 2) }'; }
  for label in "${!idle_of[@]}"; do
    printf 'median idle s of %s over %d rounds: %s\n' "$label" "$rounds" "$(secs "$(median <<<"${idle_of[$label]}")")"
  done
  if [[ -n ${idle_of[Velkan2018]:-} && -n ${idle_of[kwrite]:-} ]]; then
    awk -v ours="$(median <<<"${idle_of[Velkan2018]}")" -v theirs="$(median <<<"${idle_of[kwrite]}")" -v target="$idle_target" \
      'BEGIN { printf "median idle s, Velkan2018 / kwrite: %.2f (target <= %.2f)\n", ours / theirs, target }'
  fi
else
  cmd=$1
  label=$(basename "$cmd")
  # the wrap setting is only known for our own program
  if [[ $label == Velkan2018 ]]; then
    shift
    set -- "$(velkan_copy "$cmd")" "$@"
  else
    wrap=-
  fi
  run_one "$label" "$wrap" "$file" "$@"
fi
