#!/usr/bin/env bash
# Takes a screenshot of the real window under Xvfb, with a window manager drawing its caption, into
# docs/window.png (or the path given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/window.png}

bash scripts/setup.sh xvfb xauth openbox imagemagick

cmake --preset release >/dev/null
cmake --build --preset release --target quarlin

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 400x300x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
export DISPLAY=$display XDG_RUNTIME_DIR=$(mktemp -d)
sleep 1
openbox >/dev/null 2>&1 &
sleep 1
build/release/window/quarlin &
sleep 2
mkdir -p "$(dirname "$out")"
import -window root -crop 260x190+70+55 +repage "$out"
echo "Screenshot in $out"
