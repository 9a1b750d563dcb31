#!/usr/bin/env bash
# The README's demo, headless, from a clean prefix of its own: the launcher installs and patches
# the demo client and starts the demo game with the login arguments; a second run patches nothing
# and starts the game again.
set -euo pipefail
root=$1 build=$2
export VELIRO_DEMO_DIR=$build/demo-test
rm -rf "$VELIRO_DEMO_DIR"
report=$VELIRO_DEMO_DIR/prefix/drive_c/Zantor/Veliro/demo-game.txt
fail() { echo "FAILED: $*" >&2; exit 1; }
run_demo() {
  VELIRO_BUILD_DIR=$build "$root/scripts/demo.sh" --headless --skip-deps --no-build > "$1" 2>&1 ||
    { cat "$1"; fail "the demo ended with status $?"; }
  cat "$1"
}

run_demo "$build/demo-test-first.txt"
[[ -s $report ]] || fail "the demo game wrote no report"
for expected in '[1] /i:demo-player' '[2] /r:1234567' '[3] /O' 'data/news.txt  (62 bytes)' \
    'bin/client.cfg  (38 bytes)' 'data/maps/harbor.map  (655360 bytes)'; do
  grep -qF -- "$expected" "$report" || fail "the game's report lacks \"$expected\""
done
! grep -q 'old_intro.dat' "$report" || fail "the patch did not delete data/old_intro.dat"
grep -q 'State: DLG_DOWNLOAD' "$build/demo-test-first.txt" || fail "the first run installed nothing"

# The second run finds the client whole: no download, no install, no member fetched.
rm -f "$report"
: > "$VELIRO_DEMO_DIR/nginx/access.log"
run_demo "$build/demo-test-second.txt"
[[ -s $report ]] || fail "the second run did not start the demo game"
! grep -q 'DLG_DOWNLOAD\|DLG_NOINSTALL' "$build/demo-test-second.txt" || fail "the second run installed again"
! grep -q '\.gz HTTP' <(grep -v 'patchlist' "$VELIRO_DEMO_DIR/nginx/access.log") ||
  fail "the second run fetched files: $(cat "$VELIRO_DEMO_DIR/nginx/access.log")"
echo "demo: 2 passed, 0 failed"
