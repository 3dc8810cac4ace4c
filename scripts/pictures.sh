#!/usr/bin/env bash
# Regenerates the README's pictures in docs/ with gamutxy-render. Usage: scripts/pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target gamutxy-render >/dev/null
render=build/gamutxy-render
$render --model 5 --diagram xy --surface -o docs/optimal-xy-surface.png
$render --model 5 --diagram xy --wireframe -o docs/optimal-xy-wireframe.png
$render --model 1 --diagram xy --surface -o docs/srgb-xy-surface.png
$render --model 4 --diagram triangle --surface -o docs/rec2020-triangle-surface.png
$render --model 3 --diagram triangle --wireframe -o docs/adobe-rgb-triangle-wireframe.png
