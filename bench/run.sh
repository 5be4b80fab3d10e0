#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them; they print their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench -j"$(nproc)" --target bench_link_events
build/bench/bin/bench_link_events "$@"
