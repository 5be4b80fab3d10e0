#!/usr/bin/env bash
# Runs clang-tidy with the project's .clang-tidy over the sources (or the files named), using the
# compile database of the test build (./test.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
db=build/test
[ -f "$db/compile_commands.json" ] || { echo "tidy: run ./test.sh first" >&2; exit 2; }
if [ $# -eq 0 ]; then
    mapfile -t files < <(git ls-files 'src/*.cpp' 'tools/*.cpp')
else
    files=("$@")
fi
clang-tidy -p "$db" --quiet "${files[@]}"
