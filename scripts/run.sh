#!/usr/bin/env bash
# Builds gamutxy and starts it. With no display to open a window on, it says so and
# writes the start-up view as a PNG with gamutxy-render instead. Usage: scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ -z "${DISPLAY:-}" ]; then
    cmake --build build -j2 --target gamutxy-render >/dev/null
    echo "no display (DISPLAY is not set): writing the start-up view to gamutxy.png instead"
    exec build/gamutxy-render -o gamutxy.png
fi
cmake --build build -j2 --target gamutxy
exec build/gamutxy
