#!/usr/bin/env bash
# Checks the tracked C++ files against .clang-format and changes none of them:
# every line clang-format would write differently is reported, and the exit
# status is non-zero if there is one. Apply the format with
#   git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
# Usage: scripts/check-format.sh [clang-format program]
set -euo pipefail
cd "$(dirname "$0")/.."
format=${1:-${CLANG_FORMAT:-clang-format}}
if ! command -v "$format" >/dev/null 2>&1; then
  echo "check-format: $format not found (Debian: apt-get install clang-format)" >&2
  exit 1
fi
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 "$format" --dry-run --Werror; then
  echo "check-format: the lines above differ from .clang-format; to apply it:" >&2
  echo "  git ls-files -z '*.cpp' '*.h' | xargs -0 $format -i" >&2
  exit 1
fi
echo "check-format: every C++ file matches .clang-format"
