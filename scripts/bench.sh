#!/usr/bin/env bash
# Runs the benchmark, one process per group, text size and wrap setting, so
# that each row's peak memory belongs to its own run. By default 1 and 10 MB;
# BENCH_SIZES="1 10 50" (or more) on request, BENCH_GROUP to pick groups.
set -euo pipefail
bin=${1:-build}/bin/velkan-bench
export QT_QPA_PLATFORM=offscreen
"$bin" --header
for group in ${BENCH_GROUP:-$("$bin" --list-groups)}; do
  for size in ${BENCH_SIZES:-1 10}; do
    for wrap in on off; do
      "$bin" --size "$size" --wrap "$wrap" --group "$group"
    done
  done
done
