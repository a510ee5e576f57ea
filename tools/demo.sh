#!/usr/bin/env bash
# Builds the library and the host program, makes a sandbox phone tree in a
# temporary directory and shows what the library does there.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
. tools/deps.sh
build=${VEXU_BUILD_DIR:-build-demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXU_BUILD_TESTS=OFF >/dev/null
echo "== building the library, vexu-host, vexu-pushd and vexu-phone-images in $build"
if ! cmake --build "$build" -j "${VEXU_JOBS:-$(nproc)}" --target vexu vexu-host vexu-pushd vexu-phone-images \
    > "$build/demo-build.log" 2>&1; then
  cat "$build/demo-build.log"
  exit 1
fi
case "$build" in /*) ;; *) build="$top/$build" ;; esac
sandbox=$(mktemp -d /tmp/vexu-phone-XXXXXX)
VEXU_BUILD_DIR="$build" . tools/sandbox-env.sh "$sandbox"
host="$build/tools/vexu-host"
export QT_QPA_PLATFORM=offscreen
echo "== sandbox phone tree: $sandbox"
# The pictures the screens load: stand-ins drawn by tools/phone-images.
echo "== the phone's pictures"
"$build/tools/vexu-phone-images" "$sandbox"
# A step that the library must refuse: its exit code is printed, and a
# success stops the demo.
demo_refused() {
  local rc=0
  "$@" || rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "!! expected a refusal, got a success: $*" >&2
    return 1
  fi
  echo "(exit $rc: refused, as expected)"
}
# Runs a command and prints only its lines that match an extended regular
# expression; the command's exit code is kept.
demo_lines() {
  local pattern=$1 out rc=0
  shift
  out=$("$@") || rc=$?
  printf '%s\n' "$out" | grep -E "$pattern" || echo "(no line matches $pattern)"
  return "$rc"
}
# The sandbox's push daemon, so that push registrations meet a real peer.
"$build/tools/vexu-pushd" > "$sandbox/tmp/vexu-pushd.log" 2>&1 &
pushd_pid=$!
trap 'kill "$pushd_pid" 2>/dev/null && wait "$pushd_pid" 2>/dev/null; true' EXIT
# A suite of the phone memory's index by its name: its ID (decimal) and its
# directory; the demo stops when there is none.
demo_suite_id() {
  local id
  id=$(sed -n "s/^\([0-9]\{5\}\)||$1||.*/\1/p" "$JAVA_HOME_FLASH/JAMInfo/index")
  [ -n "$id" ] || { echo "!! no suite \"$1\" in the index" >&2; return 1; }
  echo "$((10#$id))"
}
demo_suite_dir() {
  awk -F'[|][|]' -v n="$1" '$2 == n { print $5 }' "$JAVA_HOME_FLASH/JAMInfo/index"
}
for demo in tools/demo.d/*.sh; do
  . "$demo"
done
echo "== the library's log lines are in $sandbox/tmp/vexu-host.log"
echo "== the push daemon's requests are in $sandbox/tmp/vexu-pushd.log"
