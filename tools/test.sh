#!/usr/bin/env bash
# Builds every test with -Wall -Wextra, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
build=${VEXU_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXU_SANITIZE=ON -DVEXU_WERROR=ON
jobs=${VEXU_JOBS:-$(nproc)}
cmake --build "$build" -j "$jobs"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest -j "$jobs" --output-on-failure --timeout 600
