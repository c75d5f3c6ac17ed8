#!/usr/bin/env bash
# Makes the README's screenshots from the real program under Xvfb, so they
# stay true: the main window with Japanese text, and the calendar window.
# Usage: scripts/screenshots.sh [build]   (needs ImageMagick's import)
set -euo pipefail
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
command -v import >/dev/null || { echo "ImageMagick's import is needed: apt-get install imagemagick" >&2; exit 1; }
source "$root/tests/e2e/lib.sh"
start_x

cat > "$E2E_TMP/メモ.txt" <<'TEXT'
【今日の予定】
◆ 10:00 週次ミーティング（会議室B）
◆ 13:30 資料の最終確認
　・見積書の数字を再確認する
　・「新機能の説明」を追記
> 来週までに返信すること
------------------------------
2018/08/01～2018/08/18 夏季休暇
TEXT
start_app "$root/$build/bin/Velkan2018" "$E2E_TMP/メモ.txt"
win=$(wait_window 'メモ\.txt')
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
import -window "$cal" "$root/docs/screenshot-calendar.png"
echo "wrote docs/screenshot-main.png and docs/screenshot-calendar.png"
