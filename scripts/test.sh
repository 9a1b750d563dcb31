#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds everything with warnings as errors
# and runs every test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELIRO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
VELIRO_BUILD_DIR=$build "$root/scripts/build.sh" -DVELIRO_WERROR=ON
ctest --test-dir "$build" --output-on-failure -j 2
