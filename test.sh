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
dir=$(scripts/build "${mode[@]}")
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$dir" -j "$(nproc)" --output-on-failure --no-tests=error "$@"
