#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config ccache clang-format clang-tidy git
  libsdl2-dev libx11-dev libxmp-dev libsidplayfp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev zlib1g-dev libpng-dev fonts-dejavu-core strace
  xvfb xdotool imagemagick x11-utils xfonts-base
  64tass gdb openmpt123 sidplayfp sox valgrind
  python3 curl
  python3-fonttools python3-brotli chromium poppler-utils
  emscripten node-acorn nodejs
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools wine64
  dpkg-dev libgcrypt20-dev libgpg-error-dev libasound2-dev libpulse-dev
)

# The browser test installs puppeteer-core with npm; some node builds bring their own npm.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# node and npm for the exported site's tests: any installed build will do, not only Debian's.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
