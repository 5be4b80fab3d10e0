#!/usr/bin/env bash
# Builds Corvatex Audit in Release and starts it. "./run.sh --demo" also starts the device simulator.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
# Only what a start uses: the program, the command-line tool, the simulator and the translations.
cmake --build build/release -j"$(nproc)" \
    --target corvatex-audit corvatex-audit-cli corvatex-devsim corvatex_translations
if [ "${1:-}" = "--demo" ]; then
    shift
    exec scripts/demo.sh build/release/bin "$@"
fi
exec build/release/bin/corvatex-audit "$@"
