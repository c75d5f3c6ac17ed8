#!/usr/bin/env bash
# Installs what building, running and testing Velkan2018 needs on Debian.
# Installs only what is missing; uses sudo when not run as root.
set -euo pipefail

packages=(
  # build (dpkg-dev and file: the Debian package; clang's sanitizer and libFuzzer
  # runtimes: the decoder fuzzer)
  cmake ninja-build g++ clang libclang-rt-dev dpkg-dev file
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # run: the X11 platform plugin, Qt's Japanese texts, a Japanese gothic and a sans
  qt6-qpa-plugins qt6-translations-l10n fonts-ipafont-gothic fonts-dejavu-core
  # end-to-end tests: an X server, a window manager, and tools to drive and read it
  xvfb openbox xdotool x11-utils xclip wmctrl
  # checks of the desktop entry and the AppStream metadata
  desktop-file-utils appstream
  # checks of the Debian package
  lintian
  # printing tests: read the printed PDF files back
  poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
