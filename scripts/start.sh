#!/usr/bin/env bash
# Sets up, builds and starts the program: only the packages and the targets that it needs, the
# command-line decoder (build/program/command/quarlin-decode) with it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --program
cmake --preset program
cmake --build --preset program --target quarlin quarlin-decode
# Qt warns at every start where the session gives no private runtime folder (a console or container
# login): give it one of its own, kept between starts.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/quarlin-runtime-$(id -u)
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
exec build/program/window/quarlin "$@"
