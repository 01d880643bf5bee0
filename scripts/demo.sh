#!/usr/bin/env bash
# Sets up and runs the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
echo "demo: no program exists yet; the client core and its tests are built. Nothing to run."
