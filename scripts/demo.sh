#!/usr/bin/env bash
# The demo: a simulated keypad (a lock with a few hundred generated events) and a simulated Dallas
# key programmer (a filled audit key), each on its own pseudo-terminal in a private temporary
# folder, then the program with both in its interface list (the programmer first: it is bridge 0).
# The simulators stop when the program exits.
#
#   scripts/demo.sh <bindir> [program arguments]
set -euo pipefail

bindir=$(cd "${1:?usage: scripts/demo.sh <bindir> [args]}" && pwd)
shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/corvatex-demo.XXXXXX")
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_simulator() {
    local name=$1
    shift
    "$bindir/corvatex-devsim" "$@" --link "$tmp/$name" >"$tmp/$name.out" &
    local pid=$!
    pids+=("$pid")
    for _ in $(seq 100); do
        if grep -q '^READY ' "$tmp/$name.out"; then
            echo "demo: $name simulator on $tmp/$name ($(cut -d' ' -f2 "$tmp/$name.out"))"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "demo: the $name simulator did not start" >&2
    exit 1
}

start_simulator programmer programmer --events 150 --seed 11
start_simulator keypad keypad --events 400 --seed 7

export CORVATEX_PORTS="$tmp/programmer:$tmp/keypad"
status=0
"$bindir/corvatex-audit" "$@" || status=$?
exit "$status"
