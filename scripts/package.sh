#!/usr/bin/env bash
# Sets up and builds the Debian package quarlin_<version>_<arch>.deb in build/program, with its
# dependencies found by dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --program dpkg-dev file
cmake --workflow --preset package
