#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from the layout .clang-format gives it.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.inc' | xargs -0 clang-format --dry-run --Werror
