#!/usr/bin/env bash
# Regenerates the README's pictures in docs/ with gamutxy-render. Usage: scripts/pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target gamutxy-render validation_picture >/dev/null
render=build/gamutxy-render
$render --model 5 --diagram xy --surface -o docs/optimal-xy-surface.png
$render --model 5 --diagram xy --wireframe -o docs/optimal-xy-wireframe.png
$render --model 1 --diagram xy --surface -o docs/srgb-xy-surface.png
$render --model 4 --diagram triangle --surface -o docs/rec2020-triangle-surface.png
$render --model 3 --diagram triangle --wireframe -o docs/adobe-rgb-triangle-wireframe.png
$render --model 5 --diagram xy --surface --illuminant A -o docs/optimal-a-xy-surface.png
$render --model 1 --diagram uv --surface -o docs/srgb-uv-surface.png
$render --model 4 --diagram uv --surface -o docs/rec2020-uv-surface.png
$render --model 5 --diagram uv --wireframe --illuminant F11 --observer 10 \
        -o docs/optimal-f11-10deg-uv-wireframe.png
build/tests/validation_picture tests/optimal/data/optimal_colours_d65_ws.csv \
        docs/validation-d65.png >/dev/null
$render --model 4 --diagram uv --overlay 1,2,ntsc -o docs/rec2020-uv-overlay.png
$render --model 4 --diagram uv --surface --overlay dci-p3,pointer -o docs/rec2020-uv-pointer.png
$render --view lab --surface --azimuth 60 --elevation 20 -o docs/optimal-lab-surface.png
$render --view lab --wireframe --azimuth 60 --elevation 20 --wire srgb \
        -o docs/optimal-lab-wireframe-srgb.png
$render --slice 50 --overlay srgb,p3-d65,rec2020 -o docs/slice-50.png
$render --rings srgb,rec2020 -o docs/rings-srgb-rec2020.png
