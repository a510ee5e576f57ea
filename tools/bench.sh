#!/usr/bin/env bash
# Builds the benchmark program (optimised, no sanitizers) and runs it: inflate
# and CRC-32 throughput of the JAR library against zlib and libdeflate over
# the JARs under /usr/share/java (or $VEXU_BENCH_JAR_DIRS) and a generated
# corpus, the class-file checker, the certificate-path search, and the silent
# install of generated suites against its floor. Arguments name the sections
# to run (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
build=${VEXU_BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXU_BUILD_BENCH=ON -DVEXU_BUILD_TESTS=OFF -DVEXU_SANITIZE=OFF >/dev/null
cmake --build "$build" --target vexu-bench -j 4
"$build/bench/vexu-bench" "$@"
