#!/usr/bin/env bash
# Latency of the real window: how long each key takes to show its frame in gamutxy,
# beside the replay of the same finished pictures (the floor of this GL), under a
# private Xvfb with Mesa's software GL; or, with --drag, each step of a drag of the
# CIELAB view.
#
#   bench/latency.sh [RUNS] [BUILD_DIR]      (defaults: 5 runs, build)
#   GAMUTXY=path/to/gamutxy bench/latency.sh  (another viewer, e.g. an older build)
#   THINK_MS=300 bench/latency.sh             (a pause before each key, as a person makes;
#                                              by default each key follows its frame at once)
#   bench/latency.sh --drag [RUNS] [BUILD_DIR]
#       gamutxy --illuminant D65 (an extended run), key L (the optimal solid's wireframe),
#       then the left button held at the window's centre and moved 20 pixels right 8
#       times, each move timed until the window shows, outside the labels and the lightness
#       scale, the frame gamutxy-render draws for that azimuth (0.5 degree a pixel from 30,
#       elevation 15); then the same with key S, the surface.
#
# Needs the build's gamutxy, gamutxy-render, bench/replay and bench/latency_probe (the
# latter two need libxtst-dev), and Xvfb. Prints, per transition (the launch and the 24
# keys of the end-to-end walk), the median of RUNS runs of both and their ratio; with
# --drag, the median of each step.
# Run it un-niced on a quiet machine: the viewer, the server and the probe share the cores.
set -euo pipefail
drag=
if [ "${1:-}" = --drag ]; then
    drag=1
    shift
fi
runs=${1:-5}
build=${2:-build}
viewer=${GAMUTXY:-$build/gamutxy}
for tool in "$viewer" "$build/gamutxy-render" "$build/bench/replay" \
            "$build/bench/latency_probe"; do
    [ -x "$tool" ] || { echo "latency.sh: $tool is missing; build the project first" >&2; exit 2; }
done
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [ -n "$drag" ]; then
    for step in 0 1 2 3 4 5 6 7 8; do
        for mode in wireframe surface; do
            "$build/gamutxy-render" --illuminant D65 --view lab --model 5 --$mode \
                --azimuth $((30 - 10 * step)) --elevation 15 -o "$work/$mode-$step.png"
        done
    done
else
    "$build/gamutxy-render" --all "$work/png"
    mkdir "$work/pictures"
    "$build/bench/latency_probe" pictures "$work/png" "$work/pictures"
fi

# -noreset: the server stays as it is when its last client leaves between two runs.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r number <"$work/display"
export DISPLAY=:$number

echo "load before: $(uptime | sed 's/.*load average/load average/')" >&2
if [ -n "$drag" ]; then
    "$build/bench/latency_probe" drag "$work" "$runs" "$viewer" D65
else
    "$build/bench/latency_probe" measure "$work/pictures" "$runs" "$viewer" \
        "$build/bench/replay"
fi
echo "load after: $(uptime | sed 's/.*load average/load average/')" >&2
