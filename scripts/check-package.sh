#!/usr/bin/env bash
# Checks a built Debian package of Velkan2018: lintian must find no error and
# no warning, the package must suggest the input-method front end and the PDF
# printer, and its AppStream metadata must validate together with the desktop
# entry it names (appstreamcli validate-tree on the unpacked files).
# With --hardened (`make package`, which builds with Debian's hardening flags)
# it also fails on lintian's notes about missing hardening, which lintian gives
# only as information, and looks for fortification itself.
# Usage: scripts/check-package.sh [--hardened] velkan2018_<version>_<arch>.deb
set -euo pipefail

hardened=0
if [ "${1:-}" = "--hardened" ]; then
  hardened=1
  shift
fi
[ $# -eq 1 ] || { echo "usage: $0 [--hardened] package.deb" >&2; exit 2; }
deb=$1
command -v lintian >/dev/null || { echo "lintian is needed: apt-get install lintian" >&2; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb --extract "$deb" "$tree"

failed=0
# lintian warns that it runs as root (CI does); that line is no finding.
report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || failed=1
report=$(grep -v '^running with root privileges' <<<"$report" || true)
echo "lintian $(basename "$deb"):"
echo "${report:-  (nothing to report)}"

if [ $hardened -eq 1 ]; then
  # lintian guesses at fortification: it notes "no fortify functions" when the
  # program calls read() or readlink() and no __*_chk function, although a
  # call into a heap buffer of unknown size has nothing to check at compile
  # time. The fortified headers leave their mark as calls to glibc's checking
  # entry points (__open_2, __*_chk), which are looked for here instead.
  missing=$(grep ': hardening-' <<<"$report" | grep -v ': hardening-no-fortify-functions ' || true)
  if [ -n "$missing" ]; then
    echo "FAIL: the program lacks hardening that Debian's build flags give" >&2
    failed=1
  fi
  # Read whole before it is searched: grep -q stops at the first match, and nm,
  # still writing, would die of SIGPIPE and fail the pipeline (pipefail).
  imports=$(nm -D --undefined-only "$tree/usr/bin/Velkan2018")
  if ! grep -Eq ' __[a-z0-9_]+_(chk|2)(@|$)' <<<"$imports"; then
    echo "FAIL: the program was not built with _FORTIFY_SOURCE" >&2
    failed=1
  fi
fi

appstreamcli validate-tree --no-net "$tree" || failed=1

# The package names in Suggests, without versions or alternatives' bars.
suggests=$(dpkg-deb --field "$deb" Suggests)
names=$(tr ',|' '\n\n' <<<"$suggests" | sed 's/([^)]*)//; s/[[:space:]]//g')
for wanted in fcitx5-frontend-qt6 printer-driver-cups-pdf; do
  if ! grep -qxF -- "$wanted" <<<"$names"; then
    echo "FAIL: Suggests lacks $wanted (it reads: $suggests)" >&2
    failed=1
  fi
done

[ $failed -eq 0 ] && echo "ok: $(basename "$deb")"
exit $failed
