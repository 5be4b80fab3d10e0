#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS seconds (default 60), one after the other.
#
#   fuzz/run.sh 600            ten minutes per target
#   fuzz/run.sh 60 workers     only the named targets
#   CORVATEX_QT=6 CORVATEX_FUZZ_BUILD=build/fuzz-qt6 fuzz/run.sh    the same on Qt 6
#
# The corpus grows in build/fuzz/corpus/<target> and is kept between runs. Crashes land in
# build/fuzz/crashes/<target>/; a fixed one is kept as a regression case by copying it to
# fuzz/regressions/<target>/ (tst_fuzzregressions replays them in every test run).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(auditfile dallasimage versionfile userslog exchange workers historymerge usernames)
fi

"$root/scripts/setup.sh"
missing=()
for p in clang libclang-rt-14-dev; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="${CORVATEX_FUZZ_BUILD:-$root/build/fuzz}"
cmake -S "$root" -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVATEX_FUZZ=ON -DBUILD_TESTING=OFF \
    -DCORVATEX_QT="${CORVATEX_QT:-5}" >/dev/null
cmake --build "$build" --target fuzz -j"$(nproc)"

seeds="$build/seeds"
rm -rf "$seeds"
"$build/bin/corvatex_fuzz_seeds" "$seeds"
# The audit file fixtures of the tests, read as they are and with their digest put right.
for f in "$root"/tests/data/*.caud; do
    [ -e "$f" ] || continue
    { printf '\000'; cat "$f"; } >"$seeds/auditfile/fixture-$(basename "$f")"
    { printf '\001'; cat "$f"; } >"$seeds/auditfile/fixture-fixed-$(basename "$f")"
done

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    crashes="$build/crashes/$t"
    mkdir -p "$corpus" "$crashes" "$here/regressions/$t"
    echo "== fuzz_$t for ${seconds}s"
    if ! "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" -print_final_stats=1 \
        "$corpus" "$seeds/$t" "$here/regressions/$t" 2>"$build/fuzz_$t.log"; then
        failed+=("$t")
        tail -n 60 "$build/fuzz_$t.log"
    fi
    grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$build/fuzz_$t.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]} (inputs in $build/crashes/)" >&2
    exit 1
fi
echo "No crashes."
