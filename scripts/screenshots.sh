#!/usr/bin/env bash
# Makes the README's screenshots from the real program under Xvfb, so they
# stay true: the main window with Japanese text, and the calendar window.
# They are taken in the Japanese locale a user of the program has, so that
# dates read 2018/08/01 and weeks begin on Sunday.
# Usage: scripts/screenshots.sh [build]   (needs ImageMagick's import)
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
command -v import >/dev/null || { echo "ImageMagick's import is needed: apt-get install imagemagick" >&2; exit 1; }
source "$root/tests/e2e/lib.sh"

# The Japanese locale: the system's when it has one, or else compiled here
# from the locales package's sources, for this run only.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
  [ -f /usr/share/i18n/locales/ja_JP ] || { echo "the locale sources are needed: apt-get install locales" >&2; exit 1; }
  mkdir -p "$E2E_TMP/locale"
  localedef -i ja_JP -f UTF-8 "$E2E_TMP/locale/ja_JP.UTF-8"
  export LOCPATH="$E2E_TMP/locale"
fi
# (This shell cannot switch to a locale compiled after it started and says
# so; the program, started later, can.)
{ export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8; } 2>/dev/null
unset LANGUAGE

start_x

# The memo is opened by its plain name from its own folder, as a user types
# `Velkan2018 メモ.txt`, so that the title shows that name.
mkdir -p "$E2E_TMP/ドキュメント"
cd "$E2E_TMP/ドキュメント"
cat > メモ.txt <<'TEXT'
【今日の予定】
◆ 10:00 週次ミーティング（会議室B）
◆ 13:30 資料の最終確認
　・見積書の数字を再確認する
　・「新機能の説明」を追記
> 来週までに返信すること
------------------------------
2018/08/01～2018/08/18 夏季休暇
TEXT
start_app "$root/$build/bin/Velkan2018" メモ.txt
win=$(wait_window '^メモ\.txt$')
sleep 1
xdotool windowactivate --sync "$win" mousemove --window "$win" 200 120
sleep 0.5
import -window "$win" -frame "$root/docs/screenshot-main.png" 2>/dev/null || import -window "$win" "$root/docs/screenshot-main.png"

xdotool windowactivate --sync "$win" key alt+i
sleep 0.3
xdotool key --delay 30 $(printf 'Down %.0s' $(seq 1 18)) Return
cal=$(wait_window 'カレンダーから日付入力')
sleep 0.5
xdotool windowactivate --sync "$cal"
sleep 0.3
import -window "$cal" -frame "$root/docs/screenshot-calendar.png" 2>/dev/null || import -window "$cal" "$root/docs/screenshot-calendar.png"
echo "wrote docs/screenshot-main.png and docs/screenshot-calendar.png"
