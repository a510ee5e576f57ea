#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*_fuzz.cpp) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, and runs one
# target or all of them in turn:
#
#   bash tools/fuzz.sh                 # every target, 60 seconds each
#   bash tools/fuzz.sh zip 3600        # the zip target for an hour
#   bash tools/fuzz.sh list            # the targets' names
#
# Each target starts from its committed inputs (fuzz/inputs/<target>/) and
# grows its corpus outside the tree, in $VEXU_FUZZ_DIR/<target>/corpus
# (default build-fuzz/corpus/<target>); what makes a target fail lands in
# $VEXU_FUZZ_DIR/<target>/ as crash-*, leak-*, timeout-* or oom-*, with the
# run's log in run.log there.
# VEXU_FUZZ_WORKERS (default 4) processes share each run.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
missing=""
for p in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y $missing || { apt-get update && apt-get install -y $missing; } || exit 1
fi

build=${VEXU_FUZZ_BUILD_DIR:-build-fuzz}
target=${1:-all}
seconds=${2:-60}
workers=${VEXU_FUZZ_WORKERS:-4}
work=${VEXU_FUZZ_DIR:-$PWD/$build/corpus}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXU_SANITIZE=ON -DVEXU_BUILD_FUZZ=ON -DVEXU_BUILD_TESTS=ON >/dev/null
cmake --build "$build" -j "${VEXU_JOBS:-4}" --target fuzz_all

targets=$(cd fuzz && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
if [ "$target" = list ]; then
  echo "$targets"
  exit 0
fi
[ "$target" = all ] || targets=$target

export QT_QPA_PLATFORM=offscreen
# Leaks are reported at the end of each run by LeakSanitizer.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The readers' files: a memory file system when there is one.
[ -d /dev/shm ] && export TMPDIR=${TMPDIR:-/dev/shm}
status=0
for t in $targets; do
  [ -f "fuzz/${t}_fuzz.cpp" ] || { echo "no target $t (bash tools/fuzz.sh list)"; exit 2; }
  dir="$work/$t"
  mkdir -p "$dir/corpus"
  echo "== $t: $seconds s, $workers workers, corpus $dir/corpus"
  # Standard output and error of the readers (the JAR library's trace, the
  # log) are closed; libFuzzer keeps its own report stream, in run.log. Fork
  # mode shares one corpus among the workers and goes on after a finding.
  (cd "$dir" && "$OLDPWD/$build/fuzz/fuzz_$t" -fork="$workers" -ignore_crashes=1 -max_total_time="$seconds" \
     -close_fd_mask=3 -rss_limit_mb=2048 -timeout=20 -max_len=65536 -print_final_stats=1 \
     "$dir/corpus" "$OLDPWD/fuzz/inputs/$t" >"$dir/run.log" 2>&1) || status=1
  # The last statistics line: executions, coverage (cov: edges, ft: features).
  grep -E "^#[0-9]+" "$dir/run.log" | tail -n 1 || true
  ls "$dir" | grep -E "^(crash|leak|timeout|oom|slow-unit)-" | sed "s|^|  finding: $dir/|" || true
done
exit $status
