#!/usr/bin/env bash
# Fuzzes every reader of outside files with libFuzzer. Usage: scripts/fuzz.sh [SECONDS]
#
# Builds the fuzz targets (fuzz/CMakeLists.txt) with clang and the address and
# undefined-behaviour sanitizers in build-fuzz, then runs each for SECONDS (60 unless
# given) on a copy of its corpus, fuzz/corpus/<name less fuzz_>/, so that the inputs it
# finds stay out of the repository; an input that takes over 10 s is a hang, kept as a
# crash is. A crash is kept in the corpus itself, as
# fuzz/corpus/<name>/crash-<sha1>, where the corpus replay (ctest -L fuzz) then runs it
# on every test run: fix the reader, keep the file. Ends non-zero if any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGAMUTXY_FUZZ=ON -DGAMUTXY_TESTS=OFF -DGAMUTXY_BENCH=OFF >/dev/null
cmake --build build-fuzz --target fuzz_targets -j2

mapfile -t targets < <(sed -n 's/^gamutxy_fuzz(\(fuzz_[A-Za-z0-9_]*\) .*/\1/p' fuzz/CMakeLists.txt)
crashed=()
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    work=build-fuzz/corpus/$name
    rm -rf "$work"
    mkdir -p "$work"
    cp fuzz/corpus/"$name"/* "$work"/
    echo "=== $target: $seconds s"
    if ! build-fuzz/fuzz/"$target" "$work" -max_total_time="$seconds" -timeout=10 \
            -artifact_prefix=fuzz/corpus/"$name"/ -print_final_stats=1; then
        crashed+=("$target")
    fi
done
if ((${#crashed[@]} > 0)); then
    printf 'crashed: %s (inputs kept in fuzz/corpus/)\n' "${crashed[@]}" >&2
    exit 1
fi
echo "no crashes"
