#!/usr/bin/env bash
# Installs every build, test and run-time dependency with apt-get. Safe to run again:
# it only calls apt-get when a package is missing, and updates the lists once.
set -euo pipefail

# llvm brings llvm-symbolizer: without it the sanitizer's reports name no functions and the
# leak suppressions in scripts/lsan.supp cannot match.
packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev llvm
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libsqlite3-dev sqlite3 libcurl4-openssl-dev libsodium-dev libmspack-dev libshp-dev
  libkainjow-mustache-dev libxlsxwriter-dev zlib1g-dev poppler-utils unzip file
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3-aiosmtpd openssl xvfb xauth x11-apps imagemagick
  fonts-dejavu-core xdg-utils ccache libqt6svg6 desktop-file-utils appstream
  postgresql libpq-dev qt6-charts-dev libqt6opengl6-dev qt6-pdf-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
