#!/usr/bin/env bash
# Sets up, checks the code's layout, builds and runs every test: in the normal build, under the
# address and undefined-behaviour sanitizers, under the thread sanitizer (all but the window's) and
# in a clang build, each failing on any compiler warning; then the Debian package's install test,
# where this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
echo "== layout"
bash scripts/format-check.sh
bash scripts/include-check.sh
for preset in default asan tsan clang; do
    echo "== $preset build"
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
echo "== package"
bash tests/package/install_test.sh
