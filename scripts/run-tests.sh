#!/usr/bin/env bash
# Runs the whole suite of a build folder headless: the widget tests on the
# offscreen platform, the end-to-end tests under their own Xvfb.
set -euo pipefail
build=${1:-build}
export QT_QPA_PLATFORM=offscreen
# Qt and fontconfig keep caches for the whole process; only real errors count.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure --timeout 600
