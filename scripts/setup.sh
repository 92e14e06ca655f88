#!/usr/bin/env bash
# Installs the Debian packages that are missing: by default all that the builds and tests need, with
# --program only those that building and running the program needs; any more named as arguments.
#   bash scripts/setup.sh [--program] [PACKAGE...]
set -euo pipefail

# The program: its build, Qt, the checksum libraries of the decoding core, the window's icon and font;
# the keyboard library's headers, which Qt's CMake files look for (and which we do not use) with
# a "Could NOT find XKB" at every configure where they are missing; and the window's languages:
# Qt's lupdate and lrelease, their CMake commands, and Qt's own words for its dialogs.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libqt6svg6 libgl-dev fonts-liberation libxkbcommon-dev
    qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
    libisal-dev nettle-dev libarchive-dev
)
if [ "${1:-}" = --program ]; then
    shift
else
    packages+=(
        googletest libgtest-dev libgmock-dev libbenchmark-dev
        clang libclang-rt-14-dev clang-format
        # The package test: building the package, its validators and a display to start it on.
        dpkg-dev file desktop-file-utils appstream lintian xvfb
        # The window's end-to-end test: a window manager, real input, window facts, screenshots.
        xauth openbox xdotool x11-utils imagemagick
        # The window tests' own session bus, for the desktop notification.
        dbus-daemon
        # The repair's tests and benchmark: the recovery sets they read and the peer they time.
        par2 time
        # The unpack's tests and benchmark: archives made at test time, a RAR reader apart from
        # libarchive to check ours against, and the peer they time.
        libarchive-tools 7zip unar
        # The kernel tests on other CPUs than this one.
        qemu-user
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
# Another apt run (an unattended upgrade on a fresh machine, another checkout's setup) may hold the
# locks: wait up to 10 minutes for it. apt-get install waits on dpkg's lock by itself; the package
# lists' lock, which apt-get update takes, has no timeout in this apt, so update is tried again.
lock=(-o DPkg::Lock::Timeout=600)
end=$((SECONDS + 600))
until log=$("${sudo[@]}" apt-get "${lock[@]}" update -q 2>&1); do
    if ! grep -q 'Could not get lock' <<<"$log" || [ $SECONDS -ge $end ]; then
        printf '%s\n' "$log" >&2
        exit 1
    fi
    echo "Waiting for another apt run to release the package lists"
    sleep 5
done
printf '%s\n' "$log"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${lock[@]}" install -y -q "${missing[@]}"
