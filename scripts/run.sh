#!/usr/bin/env bash
# Builds gamutxy and starts it. Usage: scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target gamutxy
exec build/gamutxy
