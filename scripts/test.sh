#!/usr/bin/env bash
# Sets up, builds and runs every test suite. PostgreSQL suites (label "pg")
# run against a throw-away cluster started here.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
scripts/setup.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -x scripts/pg_cluster.sh ]; then
  eval "$(scripts/pg_cluster.sh start)"
  trap '"$ROOT/scripts/pg_cluster.sh" stop' EXIT
fi
cd "$BUILD_DIR"
ctest --output-on-failure --timeout 600 -j "$(nproc)"
