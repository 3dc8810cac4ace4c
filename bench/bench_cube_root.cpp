// Our cube root (colorimetry/cube_root.cpp) against libm's cbrt, over the arguments
// CIELAB gives it: 4096 values of t from its threshold 216/24389 to 1.5.
//
//   build/bench/bench_cube_root [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "colorimetry/colorimetry.h"

static std::vector<double> cielab_arguments()
{
    std::vector<double> t(4096);
    for (size_t i = 0; i < t.size(); i++)
        t[i] = 216.0 / 24389.0 + (1.5 - 216.0 / 24389.0) * ((double)i + 0.5) / (double)t.size();
    return t;
}

template <double (*root)(double)> static void CubeRoots(benchmark::State& state)
{
    const std::vector<double> t = cielab_arguments();
    for (auto _ : state) {
        double sum = 0.0;
        for (double x : t)
            sum += root(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)t.size());
}

static double libm_cbrt(double x)
{
    return std::cbrt(x);
}

BENCHMARK_TEMPLATE(CubeRoots, cube_root)->Name("cube_root");
BENCHMARK_TEMPLATE(CubeRoots, libm_cbrt)->Name("std::cbrt");

BENCHMARK_MAIN();
