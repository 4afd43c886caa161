#!/usr/bin/env bash
# Installs what is missing, builds and starts tev4.
set -euo pipefail
cd "$(dirname "$0")"

scripts/setup
dir=$(scripts/build --program)
exec "$dir/app/tev4" "$@"
