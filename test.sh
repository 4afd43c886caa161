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
# Builds no test needs compile while the suite runs, at the lowest priority:
# the header checks and benchmarks of tev_checks, and the clang build whose
# libFuzzer programs replay every fuzz input under the sanitizers
# (fuzz/CMakeLists.txt registers its tests where clang is; unoptimised and
# without the coverage a search follows, that build takes well under half the
# time, and a replay needs neither). A third of the
# suite's time is waiting (servers, real-time playback, other processes), and
# these builds take the processors only then. Once the tests are through they
# go on at the normal priority where the account may raise it again (on a busy
# machine they would barely move), and the replays run when the clang build is
# done. Tests named on the command line run after every build, as they may be
# replays.
have_clang() { command -v clang++-14 >/dev/null || command -v clang++ >/dev/null; }
fuzz_build=(scripts/fuzz --build-only --quick-build)
if [ $# -gt 0 ]; then
  dir=$(scripts/build "${mode[@]}")
  phase build
  if have_clang; then
    "${fuzz_build[@]}" --build-dir "$PWD/$dir/fuzz-clang" >&2
    phase "fuzz build"
  fi
else
  dir=$(scripts/build "${mode[@]}" --no-checks)
  phase build
  # Each in a process group of its own, which the priority change reaches,
  # but in this session: a session of its own would be a scheduling group of
  # its own where the kernel groups by session, with as much of the
  # processors as the whole suite whatever its priority.
  checks_log=$dir/checks-build.log
  fuzz_log=$dir/fuzz-build.log
  fuzz=
  set -m
  nice -n 19 cmake --build "$dir" -j "$(nproc)" --target tev_checks >"$checks_log" 2>&1 &
  checks=$!
  if have_clang; then
    nice -n 19 "${fuzz_build[@]}" --build-dir "$PWD/$dir/fuzz-clang" >"$fuzz_log" 2>&1 &
    fuzz=$!
  fi
  set +m
  trap 'kill -- -$checks 2>/dev/null || true; [ -z "$fuzz" ] || kill -- -$fuzz 2>/dev/null || true' EXIT
fi
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
status=0
# A third of the suite's time is waiting (servers, real-time playback, other
# processes): three tests for two processors keep the processors busy.
jobs=$(( $(nproc) * 3 / 2 ))
[ "$jobs" -gt "$(nproc)" ] || jobs=$(( $(nproc) + 1 ))
# Waits for the background build $1 and says what failed with its log $2.
finished() {
  wait "$1" && return 0
  cat "$2" >&2
  echo "test.sh: $3 (above)" >&2
  return 1
}
if [ $# -gt 0 ]; then
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error "$@" || status=$?
  phase tests
else
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error -E '^fuzz_sanitized_' || status=$?
  phase tests
  renice -n 0 -g "$checks" >/dev/null 2>&1 || true
  [ -z "$fuzz" ] || renice -n 0 -g "$fuzz" >/dev/null 2>&1 || true
  finished "$checks" "$checks_log" "the build of the header checks and benchmarks failed" || status=1
  phase "header checks and benchmarks (after the tests)"
  if [ -n "$fuzz" ]; then
    if finished "$fuzz" "$fuzz_log" "the fuzz build failed; its replays did not run"; then
      phase "fuzz build (after the tests)"
      ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error -R '^fuzz_sanitized_' || status=$?
      phase "sanitised fuzz replays"
    else
      status=1
    fi
  fi
fi
exit $status
