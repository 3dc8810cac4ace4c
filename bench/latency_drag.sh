#!/usr/bin/env bash
# Latency of the real window while the CIELAB view is dragged: gamutxy --illuminant D65
# (an extended run) under a private Xvfb with Mesa's software GL, key L, then the left
# button held at the window's centre and moved 20 pixels right 8 times, each move timed
# until the window shows the frame gamutxy-render draws for that azimuth (0.5 degree a
# pixel, from 30 degrees, elevation 15), outside the labels and the lightness scale.
#
#   bench/latency_drag.sh [RUNS] [BUILD_DIR]      (defaults: 5 runs, build)
set -euo pipefail
runs=${1:-5}
build=${2:-build}
for tool in "$build/gamutxy" "$build/gamutxy-render" "$build/bench/latency_probe"; do
    [ -x "$tool" ] || { echo "latency_drag.sh: $tool is missing; build the project first" >&2; exit 2; }
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

for step in 0 1 2 3 4 5 6 7 8; do
    "$build/gamutxy-render" --illuminant D65 --view lab --model 5 --wireframe \
        --azimuth $((30 - 10 * step)) --elevation 15 -o "$work/lab-$step.png"
done

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r number <"$work/display"
export DISPLAY=:$number
echo "load before: $(uptime | sed 's/.*load average/load average/')" >&2
"$build/bench/latency_probe" drag "$work" "$runs" "$build/gamutxy" D65
echo "load after: $(uptime | sed 's/.*load average/load average/')" >&2
