#!/usr/bin/env bash
# Sets up, builds and starts the program: only the packages and the target that it needs.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --program
cmake --preset program
cmake --build --preset program --target quarlin
exec build/program/window/quarlin "$@"
