#!/usr/bin/env bash
# Builds everything and runs every test: unit, drawing and end-to-end (the viewer
# under its own Xvfb). Usage: scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2
cd build
ctest --output-on-failure -j2
