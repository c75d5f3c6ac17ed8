#!/usr/bin/env bash
# Installs what building, running and testing Velkan2018 needs on Debian.
# Installs only what is missing; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build (dpkg-dev and file: the Debian package; clang's sanitizer and libFuzzer
  # runtimes: the decoder fuzzer)
  cmake ninja-build g++ clang libclang-rt-dev dpkg-dev file
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the charset detector (EUC-JP files) and pkg-config, which finds it
  libuchardet-dev pkg-config
  # run: the X11 platform plugin, Qt's Japanese texts, a Japanese gothic and a sans
  qt6-qpa-plugins qt6-translations-l10n fonts-ipafont-gothic fonts-dejavu-core
  # end-to-end tests: an X server, a window manager, and tools to drive and read it
  xvfb openbox xdotool x11-utils xclip wmctrl
  # accessibility: Qt's private headers switch it on in the unit test; a session
  # bus, the AT-SPI bus and a client of it (Debian's Python) read the memo end to end
  qt6-base-private-dev dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  # input methods: Japanese typed through fcitx5 and IBus, each with Mozc, run as
  # an unprivileged account (setpriv) when the tests run as root
  fcitx5 fcitx5-mozc fcitx5-frontend-qt6 ibus ibus-mozc util-linux
  # checks of the desktop entry and the AppStream metadata
  desktop-file-utils appstream
  # checks of the Debian package
  lintian
  # the C++ files' formatting (.clang-format, scripts/check-format.sh)
  clang-format
  # printing tests: read the printed PDF files back
  poppler-utils
)

# One dpkg-query call for the whole list: `make build` runs this every time,
# and asking per package costs half a second. Names dpkg has never heard of
# only print a complaint and leave the exit status non-zero, hence `|| true`.
declare -A installed=()
while IFS=$'\t' read -r name status; do
  if [ "$status" = installed ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package}\t${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)

missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

# Everything there: no apt at all, not even the package lists.
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Not root and no sudo: install these as root, then run make again: ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
