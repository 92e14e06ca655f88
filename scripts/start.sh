#!/usr/bin/env bash
# Sets up, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
if [ -x build/release/window/quarlin ]; then
    exec build/release/window/quarlin
fi
echo "The decoding core is built; the window is not there yet."
