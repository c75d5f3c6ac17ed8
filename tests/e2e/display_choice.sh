#!/usr/bin/env bash
# A session that sets QT_QPA_PLATFORM=wayland for every Qt program still gets
# a window that stays on top and is see-through: with an X server at DISPLAY
# the program runs on it. -platform on its own command line decides.
source "$(dirname "$0")/lib.sh"

ALPHA_UNIT=16843009   # 0xFFFFFFFF / 255: opacity p is p * ALPHA_UNIT

start_x
mkdir -p "$E2E_TMP/app"
cp "$1" "$E2E_TMP/app/Velkan2018"
printf '[TrackB]\r\nPosi=155\r\n[Front]\r\nFlg=1\r\n' >"$E2E_TMP/app/Velkan2018.ini"

# run <arguments...>: the program as a Wayland session starts it, with no
# Wayland compositor to be found (so it can only have come up on X).
run() {
  HOME="$E2E_TMP" XDG_CONFIG_HOME="$E2E_TMP/config" XDG_RUNTIME_DIR="$E2E_TMP" \
    XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=velkan-e2e-none QT_QPA_PLATFORM=wayland \
    "$E2E_TMP/app/Velkan2018" "$@" >>"$E2E_TMP/app.log" 2>&1 &
  APP_PID=$!
  E2E_PIDS+=($APP_PID)
}

run
win=$(wait_window '^Velkan')
wait_until "the window on top" output_matches _NET_WM_STATE_ABOVE xprop -id "$win" _NET_WM_STATE
wait_until "the slider's opacity" output_matches "= $((155 * ALPHA_UNIT))\$" xprop -id "$win" _NET_WM_WINDOW_OPACITY
echo "ok: QT_QPA_PLATFORM=wayland, X at DISPLAY: on X, on top, see-through"
kill "$APP_PID"
wait_exit

# Asked for on the command line, the platform holds: offscreen shows nothing on X.
run -platform offscreen
sleep 2
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended: $(cat "$E2E_TMP/app.log")"
[ -z "$(window_named '^Velkan')" ] || fail "-platform offscreen: a window on X"
echo "ok: -platform offscreen holds"
kill "$APP_PID"
wait_exit
echo "PASS"
