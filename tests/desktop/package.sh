#!/usr/bin/env bash
# Packs this build folder's program into a Debian package, as `make package`
# does, and checks it with scripts/check-package.sh. It packs with the umask
# many desktops use (0002), under which a careless staging step leaves
# group-writable folders in the package.
# Usage: tests/desktop/package.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

umask 0002
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/velkan2018_*.deb)
[ -f "${debs[0]}" ] || { cat "$out/cpack.log"; echo "FAIL: cpack made no package" >&2; exit 1; }
"$root/scripts/check-package.sh" "${debs[0]}"
