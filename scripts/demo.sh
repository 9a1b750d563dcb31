#!/usr/bin/env bash
# The launcher at work, in one command: installs what the project needs, builds the launcher and
# the demo, writes the demo's content server tree, serves it with nginx on 127.0.0.1 and runs the
# launcher on it from a prefix of its own. The launcher downloads, installs and patches the demo
# client and starts the demo game. With a display the window opens and the player presses its
# buttons; without one (or with --headless) the console face presses them itself. A second run
# finds the client installed and patched and goes straight to ready.
#
#   scripts/demo.sh [--headless] [--fresh] [--skip-deps] [--no-build]
#
#   --headless   the console face even when a display is there
#   --fresh      forget the demo's prefix first: install the client again from nothing
#   --skip-deps  do not run scripts/install-deps.sh (the packages are known to be there)
#   --no-build   use the build as it is (the demo's test, which runs after the build)
#
# Everything it makes lies in build/demo (or $VELIRO_BUILD_DIR/demo, or $VELIRO_DEMO_DIR): the
# served tree (www/), nginx's files (nginx/), the prefix with the installed client (prefix/), the
# launcher's folder with its log and language module (launcher/), and what the launcher's
# runtime, toolkit and page engine keep (runtime/, home/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VELIRO_BUILD_DIR:-$root/build}
demo=${VELIRO_DEMO_DIR:-$build/demo}

headless=0 fresh=0 deps=1 compile=1
for argument in "$@"; do
  case $argument in
    --headless) headless=1 ;;
    --fresh) fresh=1 ;;
    --skip-deps) deps=0 ;;
    --no-build) compile=0 ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown option $argument (see --help)" >&2; exit 2 ;;
  esac
done
[[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]] || headless=1

if [[ -t 1 ]]; then
  say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
else
  say() { printf '\n== %s\n' "$*"; }
fi

if ((deps)); then
  say "Packages the project needs"
  "$root/scripts/install-deps.sh"
fi

if ((compile)); then
  say "Building the launcher, its language modules and the demo"
  cmake -S "$root" -B "$build" -G Ninja > /dev/null
  cmake --build "$build" -j 2 --target veliro-launcher veliro_language_modules make_demo_content \
    veliro-demo-game
fi

source "$root/scripts/loopback-nginx.sh"
port=$(free_loopback_port)
base=http://127.0.0.1:$port

say "Demo content for $base"
launch_params=$("$build/tools/demo/make_demo_content" "$demo/www" "$base" \
  "$build/tools/demo/veliro-demo-game")
echo "served from $demo/www"

say "nginx on 127.0.0.1:$port"
trap stop_loopback_nginx EXIT
start_loopback_nginx "$demo/nginx" "$demo/www" \
  "access_log $demo/nginx/access.log; default_type application/octet-stream; types { text/html html; text/plain txt ini; }" \
  "$port"

if ((fresh)); then rm -rf "$demo/prefix" "$demo/launcher"; fi
mkdir -p "$demo/prefix" "$demo/launcher"
# The demo's launcher is a world of its own: its single-instance lock lives beside the rest of the
# demo, so a launcher of the user's (or a test's) elsewhere neither blocks it nor is blocked.
mkdir -p -m 700 "$demo/runtime"
export XDG_RUNTIME_DIR=$demo/runtime
# What the window's toolkit and page engine keep (settings, caches) stays with the demo as well.
export XDG_CONFIG_HOME=$demo/home/config XDG_DATA_HOME=$demo/home/data XDG_CACHE_HOME=$demo/home/cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
# The English texts, where the launcher looks for its language module.
cp "$build/src/main/resSEA.dll" "$demo/launcher/resSEA.dll"
report=$demo/prefix/drive_c/Zantor/Veliro/demo-game.txt
rm -f "$report"

options=(--prefix="$demo/prefix" --program-dir="$demo/launcher" --launch-params="$launch_params")
if ((headless)); then
  say "The launcher, console face (it presses Install and Start itself)"
  options=(--headless --press=install,start "${options[@]}")
else
  say "The launcher's window: press \"Download\", then \"Start game\""
fi
status=0
# The page engine's start-up report is for its developers, not for the player's terminal.
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-qt.webenginecontext.info=false}
"$build/src/main/veliro-launcher" "${options[@]}" -- POD || status=$?

# The game runs on its own once the launcher has ended; give it a moment to report.
for _ in $(seq 50); do [[ -s $report ]] && break; sleep 0.1; done
if [[ -s $report ]]; then
  say "The demo game ran: its report is $report"
elif ((status)); then
  say "The demo game did not start; the launcher's log is $demo/launcher/VeliroOnlineLauncher.log"
else
  say "The launcher was closed before the demo game started"
  status=1
fi
exit "$status"
