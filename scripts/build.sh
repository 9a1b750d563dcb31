#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VELIRO_BUILD_DIR) with two jobs.
# Extra arguments are passed to the CMake configure step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELIRO_BUILD_DIR:-$root/build}
source "$root/scripts/compiler-cache.sh"
cmake -S "$root" -B "$build" -G Ninja "$@"
cmake --build "$build" -j 2
