#!/usr/bin/env bash
# The launcher side by side with the usual command-line tools, on files this script generates and
# serves from one nginx on 127.0.0.1. Each row alternates its contenders over several rounds and
# prints median, min and max wall time and the ratio of our median to theirs (below 1: we are
# faster). Run by people, not by the test suite: it takes a few minutes and several GiB of tmpfs.
#
#   bench/run.sh                       from the repository's root, after scripts/test.sh
#
# Settings (environment): VELIRO_BENCH_ROUNDS (default 5), VELIRO_BENCH_BUILD (the build folder,
# default build/), VELIRO_BENCH_WORK (generated files, default a folder in /dev/shm),
# VELIRO_BENCH_DISK (the 5 GiB memory row's target, default a folder in /var/tmp).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${VELIRO_BENCH_ROUNDS:-5}
build=${VELIRO_BENCH_BUILD:-$root/build}
work=${VELIRO_BENCH_WORK:-/dev/shm/veliro-bench}
disk=${VELIRO_BENCH_DISK:-/var/tmp/veliro-bench}
MiB=$((1024 * 1024))
GiB=$((1024 * MiB))

for tool in nginx curl gzip pigz unzip python3 find /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

# --- Build what the rows run -------------------------------------------------------------------
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake "$build" -DVELIRO_BENCH=ON >/dev/null
cmake --build "$build" -j 2 --target download_driver ungz_driver scan_driver extract_archive >/dev/null
download_driver=$build/bench/download_driver
ungz_driver=$build/bench/ungz_driver
scan_driver=$build/bench/scan_driver
extract_archive=$build/tools/extract_archive

rm -rf "$work" "$disk"
mkdir -p "$work/www" "$work/prefix" "$disk"
export VELIRO_PREFIX=$work/prefix
source "$root/scripts/loopback-nginx.sh"
cleanup() {
  stop_loopback_nginx
  rm -rf "$work" "$disk"
}
trap cleanup EXIT

# --- Files ------------------------------------------------------------------------------------
echo "bench: generating files in $work (rounds: $rounds)"
head -c $GiB /dev/urandom >"$work/www/1g.bin"
truncate -s $((5 * GiB)) "$work/www/5g.bin"          # sparse: costs no memory
head -c $((64 * MiB)) /dev/urandom >"$work/www/64m.bin"
python3 "$root/bench/make_fixtures.py" "$work"          # mixed.gz, small.zip, large.zip, tree/, tree.list

# --- nginx ------------------------------------------------------------------------------------
start_loopback_nginx "$work/nginx" "$work/www" "access_log off; sendfile on; tcp_nopush on;"
url=http://127.0.0.1:$nginx_port

# --- Timing -----------------------------------------------------------------------------------
results=$work/results.txt
: >"$results"

# run <row> <contender> <prepare> <command>: prepare (untimed), then time the command.
run() {
  local row=$1 contender=$2 prepare=$3 command=$4
  bash -c "$prepare"
  local start end
  start=$(date +%s%N)
  bash -c "$command" >/dev/null
  end=$(date +%s%N)
  echo "$row|$contender|$(((end - start) / 1000))" >>"$results"
}

# row <row> <prepare> <ours> <command> [<theirs> <command>]...: alternates the contenders, the
# first one (ours) in turn first and last.
row() {
  local name=$1 prepare=$2
  shift 2
  local -a names=() commands=()
  while (($#)); do names+=("$1"); commands+=("$2"); shift 2; done
  echo "bench: $name"
  for ((r = 0; r < rounds; ++r)); do
    local -a order=()
    for ((i = 0; i < ${#names[@]}; ++i)); do order+=("$i"); done
    ((r % 2)) && order=($(printf '%s\n' "${order[@]}" | tac))
    for i in "${order[@]}"; do run "$name" "${names[$i]}" "$prepare" "${commands[$i]}"; done
  done
}

out=$work/out
half=$((GiB / 2))
row "download 1 GiB, fresh" "rm -f $out" \
  "launcher (progress to window)" "$download_driver $url/1g.bin $out $GiB" \
  "curl -s -o" "curl -s -o $out $url/1g.bin"
row "download 1 GiB, resumed from half" "rm -f $out; head -c $half $work/www/1g.bin >$out" \
  "launcher (progress to window)" "$download_driver $url/1g.bin $out $GiB" \
  "curl -s -C - -o" "curl -s -C - -o $out $url/1g.bin"
row "download 1 GiB, fresh, no progress" "rm -f $out" \
  "launcher (no progress)" "$download_driver $url/1g.bin $out $GiB --no-progress" \
  "curl -s -o" "curl -s -o $out $url/1g.bin"
rm -f "$out"
row "gzip member decode, 200 MiB mixed" "rm -f $out" \
  "launcher UnGz" "$ungz_driver $work/mixed.gz $out" \
  "gzip -dc" "gzip -dc $work/mixed.gz >$out" \
  "pigz -dc" "pigz -dc $work/mixed.gz >$out"
rm -f "$out"
row "ZIP extraction, 20,000 small files" "rm -rf $work/x" \
  "launcher extraction" "$extract_archive $work/small.zip $work/x" \
  "unzip -q -o" "unzip -q -o $work/small.zip -d $work/x && sync -f $work"
row "ZIP extraction, one 200 MiB file" "rm -rf $work/x" \
  "launcher extraction" "$extract_archive $work/large.zip $work/x" \
  "unzip -q -o" "unzip -q -o $work/large.zip -d $work/x && sync -f $work"
rm -rf "$work/x"
row "tree walk, 100,000 files" "true" \
  "launcher FindFiles walk" "$scan_driver walk $work/tree" \
  "find -printf" "find $work/tree -printf '%s %T@\n'"
row "patch-list comparison, 100,000 files" "true" \
  "launcher NeedUpdate per file" "$scan_driver compare $work/tree $work/tree.list" \
  "find -printf" "find $work/tree -printf '%s %T@\n'"

# --- Report -----------------------------------------------------------------------------------
echo
echo "Veliro launcher benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -srm)"
echo "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores, $(free -g | awk '/Mem:/{print $2}') GiB; files on $(df --output=fstype "$work" | tail -1); $rounds rounds"
python3 "$root/bench/report.py" "$results"

# --- Rate limit -------------------------------------------------------------------------------
limit=$((8 * MiB))
rm -f "$out"
start=$(date +%s%N)
"$download_driver" "$url/64m.bin" "$out" $((64 * MiB)) --rate-limit=$limit >/dev/null
end=$(date +%s%N)
python3 - "$start" "$end" "$limit" <<'EOF'
import sys
start, end, limit = (int(v) for v in sys.argv[1:])
seconds = (end - start) / 1e9
rate = 64 * 1024 * 1024 / seconds
print(f"\nrate limit {limit} B/s (--rate-limit): 64 MiB in {seconds:.2f} s = {rate:.0f} B/s, "
      f"{100 * (rate - limit) / limit:+.1f} % of the limit")
EOF
rm -f "$out"

# --- Memory -----------------------------------------------------------------------------------
echo
peak() {  # peak resident set of a download, in KiB
  /usr/bin/time -v "$download_driver" "$url/$1" "$2" "$3" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/{print $2}'
}
one=$(peak 1g.bin "$out" $GiB)
rm -f "$out"
five=$(peak 5g.bin "$disk/5g.bin" $((5 * GiB)))
rm -f "$disk/5g.bin"
echo "peak memory (/usr/bin/time -v), download with progress: 1 GiB ${one} KiB, 5 GiB (sparse source, to disk) ${five} KiB"
