#!/usr/bin/env bash
# Installs the Debian packages that are missing: by default all that the builds and tests need, with
# --program only those that building and running the program needs; any more named as arguments.
#   bash scripts/setup.sh [--program] [PACKAGE...]
set -euo pipefail

# The program: its build, Qt, the checksum library of the decoding core, the window's icon and font.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6svg6 libgl-dev fonts-liberation
    libisal-dev nettle-dev
)
if [ "${1:-}" = --program ]; then
    shift
else
    packages+=(
        googletest libgtest-dev libgmock-dev libbenchmark-dev
        clang libclang-rt-14-dev clang-format
        # The package test: building the package, its validators and a display to start it on.
        dpkg-dev file desktop-file-utils appstream xvfb
        # The window's end-to-end test: a window manager, real input, window facts, screenshots.
        xauth openbox xdotool x11-utils imagemagick
        # The repair's tests and benchmark: the recovery sets they read and the peer they time.
        par2 time
    )
fi
packages+=("$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
