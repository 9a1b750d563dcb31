#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (as root), builds everything with warnings as errors
# and runs every test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELIRO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
VELIRO_BUILD_DIR=$build "$root/scripts/build.sh" -DVELIRO_WERROR=ON
ctest --test-dir "$build" --output-on-failure -j 2

# Archive, program-file and patch-list readers take hostile input: their suites run once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, in a build of their own.
sanitize=$build-sanitize
source "$root/scripts/compiler-cache.sh"
cmake -S "$root" -B "$sanitize" -G Ninja -DVELIRO_SANITIZE=ON -DVELIRO_WERROR=ON
cmake --build "$sanitize" -j 2 --target archive_tests install_tests platform_tests patch_tests
ctest --test-dir "$sanitize" --output-on-failure -j 2 \
  -R '^(archive\.|install\.|patch\.|platform\.(PeResources|VersionInfo|ElfSections)Test\.)'
