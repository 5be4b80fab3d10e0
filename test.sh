#!/usr/bin/env bash
# Builds Corvatex Audit with its tests (warnings are errors) and runs the whole suite twice: on
# Qt 5 with the benchmarks, then on Qt 6 under the sanitizers. Both halves always run; the
# script fails when either did.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/check-format.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DCORVATEX_WERROR=ON \
    -DCORVATEX_BENCHMARKS=ON -DCORVATEX_QT=5 >/dev/null
cmake --build build/test -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
qt5_rc=0
ctest --test-dir build/test --output-on-failure -j"$(nproc)" "$@" || qt5_rc=$?

# The same tests again on Qt 6 with AddressSanitizer and UndefinedBehaviorSanitizer in a second
# build directory; only the test programs and what they run are built (no benchmarks). The leak
# checker is on in the main window's leak test, which brings its own suppressions.
cmake -S . -B build/test-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
    -DCORVATEX_WERROR=ON -DCORVATEX_SANITIZE=ON -DCORVATEX_QT=6 >/dev/null
# Test names are their programs' target names; anything else is left to the whole build.
mapfile -t asan_tests < <(ctest --test-dir build/test-asan -N | sed -n 's/^ *Test *#[0-9]*: *//p')
known="$(cmake --build build/test-asan --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')"
asan_targets=()
for t in "${asan_tests[@]}"; do
    if grep -qx -- "$t" <<<"$known"; then asan_targets+=("$t"); else asan_targets=(all); break; fi
done
cmake --build build/test-asan -j"$(nproc)" --target "${asan_targets[@]:-all}"
qt6_rc=0
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/test-asan --output-on-failure -j"$(nproc)" "$@" || qt6_rc=$?
if [ "$qt5_rc" -ne 0 ] || [ "$qt6_rc" -ne 0 ]; then
    echo "The Qt 5 suite ended with $qt5_rc, the Qt 6 sanitizer suite with $qt6_rc (0 passed)" >&2
    exit 1
fi
