#!/usr/bin/env bash
# Builds the benchmarks in Release (their own build folder) and runs them; each figure is
# measured beside its floor in the same run and the whole lot ends in one table.
#
#   bench/run.sh [--events N] [--full-window-events M]     (download: 500 and 40 events)
#   BENCH_BUILD_DIR=/elsewhere bench/run.sh                (default: build/bench)
#
# The downloads run at the line's real pacing: about a minute for 500 events, 0.84 s per
# exchange with LinkWaitFullWindow=1, about twelve minutes for the full download of 5600
# events that the repeat download is compared with, and about forty for the clean and the two
# faulty downloads of bench_faulty_download.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${BENCH_BUILD_DIR:-build/bench}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCORVATEX_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" \
    --target bench_cli_download bench_mainwindow bench_workbook bench_pdfreport bench_archive \
    bench_repeat_download bench_archivewindow bench_fleet bench_faulty_download bench_update_transfer >/dev/null

bin="$build/bin"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run() {
    echo "== $1" >&2
    "$bin/$1" "${@:2}" 2> >(grep -v -e propagateSizeHints -e XDG_RUNTIME_DIR >&2) | tee -a "$log" |
        grep -v '^TABLE' >&2
}
QT_QPA_PLATFORM=offscreen run bench_mainwindow
QT_QPA_PLATFORM=offscreen run bench_pdfreport
run bench_workbook
run bench_archive
QT_QPA_PLATFORM=offscreen run bench_archivewindow
QT_QPA_PLATFORM=offscreen run bench_fleet
run bench_cli_download "$@"
run bench_repeat_download
run bench_faulty_download
run bench_update_transfer

cpu="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo
echo "Machine: ${cpu:-unknown CPU}, $(nproc) cores, $(uname -sr); $(date '+%Y-%m-%d %H:%M %Z')"
echo
echo "| Figure | Measured | Floor | Ratio | Goal |"
echo "|---|---:|---:|---:|---|"
grep '^TABLE' "$log" | awk -F'\t' '{ printf "| %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6 }'
