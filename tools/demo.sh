#!/usr/bin/env bash
# Builds the library and the host program, makes a sandbox phone tree in a
# temporary directory and shows what the library does there.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)
. tools/deps.sh
build=${VEXU_BUILD_DIR:-build-demo}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXU_BUILD_TESTS=OFF >/dev/null
echo "== building the library, vexu-host and vexu-pushd in $build"
if ! cmake --build "$build" -j "$(nproc)" --target vexu vexu-host vexu-pushd > "$build/demo-build.log" 2>&1; then
  cat "$build/demo-build.log"
  exit 1
fi
sandbox=$(mktemp -d /tmp/vexu-phone-XXXXXX)
. tools/sandbox-env.sh "$sandbox"
host="$top/$build/tools/vexu-host"
export QT_QPA_PLATFORM=offscreen
echo "== sandbox phone tree: $sandbox"
# The sandbox's push daemon, so that push registrations meet a real peer.
"$top/$build/tools/vexu-pushd" > "$sandbox/tmp/vexu-pushd.log" 2>&1 &
pushd_pid=$!
trap 'kill "$pushd_pid" 2>/dev/null && wait "$pushd_pid" 2>/dev/null; true' EXIT
for demo in tools/demo.d/*.sh; do
  . "$demo"
done
echo "== the library's log lines are in $sandbox/tmp/vexu-host.log"
echo "== the push daemon's requests are in $sandbox/tmp/vexu-pushd.log"
