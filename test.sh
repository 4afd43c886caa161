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
# replay needs no speed. It compiles while the rest of the suite runs, at the
# lowest priority: a third of the suite's time is waiting (servers, real-time
# playback, other processes), and the build takes the processors only then.
# Once the tests are through it goes on at the normal priority where the
# account may raise it again (on a busy machine it would barely move), and
# the replays run when it is done. Tests named on the command line run after
# the build, as they may be replays.
fuzz=
fuzz_log=$dir/fuzz-build.log
if command -v clang++-14 >/dev/null || command -v clang++ >/dev/null; then
  if [ $# -eq 0 ]; then
    # In a process group of its own, which the priority change reaches.
    setsid -w nice -n 19 scripts/fuzz --build-only --quick-build --build-dir "$PWD/$dir/fuzz-clang" >"$fuzz_log" 2>&1 &
    fuzz=$!
    trap 'kill -- -$fuzz 2>/dev/null || true' EXIT
  else
    scripts/fuzz --build-only --quick-build --build-dir "$PWD/$dir/fuzz-clang" >&2
    phase "fuzz build"
  fi
fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
status=0
# A third of the suite's time is waiting (servers, real-time playback, other
# processes): three tests for two processors keep the processors busy.
jobs=$(( $(nproc) * 3 / 2 ))
[ "$jobs" -gt "$(nproc)" ] || jobs=$(( $(nproc) + 1 ))
if [ -n "$fuzz" ]; then
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error -E '^fuzz_sanitized_' || status=$?
  phase tests
  renice -n 0 -g "$fuzz" >/dev/null 2>&1 || true
  if wait "$fuzz"; then
    phase "fuzz build (after the tests)"
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error -R '^fuzz_sanitized_' || status=$?
    phase "sanitised fuzz replays"
  else
    cat "$fuzz_log" >&2
    echo "test.sh: the fuzz build failed (above); its replays did not run" >&2
    status=1
  fi
else
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error "$@" || status=$?
  phase tests
fi
exit $status
