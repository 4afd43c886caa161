#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# Usage: ./test.sh [--asan] [ctest args...]
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup
mode=()
if [ "${1:-}" = "--asan" ]; then
  mode=(--asan)
  shift
fi
phase() { echo "test.sh: $1 took $((SECONDS - started)) s" >&2; started=$SECONDS; }
started=$SECONDS
dir=$(scripts/build "${mode[@]}")
phase build
# The suite replays every fuzz input under the sanitizers with the libFuzzer
# programs of a clang build beside this one (fuzz/CMakeLists.txt registers
# its tests where clang is). Unoptimised, that build takes half the time; a
# replay needs no speed.
if command -v clang++-14 >/dev/null || command -v clang++ >/dev/null; then
  scripts/fuzz --build-only --quick-build --build-dir "$PWD/$dir/fuzz-clang" >&2
  phase "fuzz build"
fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
status=0
# A third of the suite's time is waiting (servers, real-time playback, other
# processes): three tests for two processors keep the processors busy.
jobs=$(( $(nproc) * 3 / 2 ))
[ "$jobs" -gt "$(nproc)" ] || jobs=$(( $(nproc) + 1 ))
ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error "$@" || status=$?
phase tests
exit $status
