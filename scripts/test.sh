#!/usr/bin/env bash
# Builds everything and runs every test: unit, drawing and end-to-end (the viewer
# under its own Xvfb, the web page in headless Chromium). Usage: scripts/test.sh
#
# The tests run in stages, fastest first, so that a fault shows within seconds: the unit
# tests; then softgl's text, gamutxy-render, the golden frames and the web page's local
# server; then the slow ones (the real viewer under Xvfb, the memory check, the packages,
# the pictures with libm's FMA and AVX2 variants switched off); then the web page in
# headless Chromium; then the unit and drawing tests again under the sanitizers, and the
# fuzz targets over their corpora. Every stage runs, whatever the one before gave; the
# script ends with the list of failed stages and a non-zero status if any.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
lcms2_source=$(scripts/lcms2-source.sh build/lcms2-source) # the web page's Little CMS
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DGAMUTXY_WEB_TEST=ON -DGAMUTXY_MESH_TOOLS_TEST=ON \
      -DGAMUTXY_LCMS2_SOURCE="$lcms2_source" >/dev/null
cmake --build build -j2

failed=()
stage() { # stage NAME BUILD_DIR CTEST_ARGS...
    local name=$1 dir=$2
    shift 2
    echo "=== $name"
    if ! (cd "$dir" && ctest --output-on-failure --no-tests=error -j2 "$@"); then
        failed+=("$name")
    fi
}

slow='e2e|memcheck|package|reproducibility'
stage "unit tests" build -L unit
stage "text, gamutxy-render, golden frames and the page's server" build -LE "unit|web|$slow"
stage "end-to-end, memory check and packages" build -L "$slow"
stage "the web page in headless Chromium" build -L web

# The unit and drawing tests again, built with the address, undefined-behaviour and
# float-cast-overflow sanitizers.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMUTXY_SANITIZE=ON \
      -DGAMUTXY_BENCH=OFF >/dev/null
cmake --build build-asan -j2
stage "sanitizers: unit tests" build-asan -L unit
stage "sanitizers: text, gamutxy-render and golden frames" build-asan -LE "unit|server|$slow"

# The fuzz targets over their corpora (the seeds and every crash input kept), built with
# clang, libFuzzer and the sanitizers: a replay of each file once, no fuzzing
# (scripts/fuzz.sh fuzzes).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGAMUTXY_FUZZ=ON -DGAMUTXY_TESTS=OFF -DGAMUTXY_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j2
stage "fuzz corpora under the sanitizers" build-fuzz -L fuzz

if ((${#failed[@]} > 0)); then
    printf 'failed stage: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "all stages passed"
