// Benchmarks of colour volume as displays are measured (volume/).
//
//   build/bench/bench_volume [--benchmark_filter=...]
//
// StandardVolume is one display's volume from its 602 points: the surface through its
// transfer function, CIELAB by Bradford, the cylindrical map, the sum. Intersection is the
// volume of two maps' intersection, given the maps.
#include <benchmark/benchmark.h>

#include "colorimetry/colorimetry.h"
#include "volume/volume.h"

static Gamut builtin(const char* key)
{
    return gamut_of(spaces[find_space(key)]);
}

static void StandardVolume(benchmark::State& state)
{
    const Gamut g = builtin("srgb");
    const VolumeOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(map_volume(gamut_map(g, o)));
}
BENCHMARK(StandardVolume)->Unit(benchmark::kMillisecond);

static void Intersection(benchmark::State& state)
{
    const VolumeOptions o;
    const CylinderMap a = gamut_map(builtin("srgb"), o), b = gamut_map(builtin("dci-p3"), o);
    for (auto _ : state)
        benchmark::DoNotOptimize(intersection_volume(a, b));
}
BENCHMARK(Intersection)->Unit(benchmark::kMillisecond);

static void ConvergedVolume(benchmark::State& state)
{
    const Gamut g = builtin("srgb");
    VolumeOptions o;
    o.method = VolumeMethod::converged;
    for (auto _ : state)
        benchmark::DoNotOptimize(map_volume(gamut_map(g, o)));
}
BENCHMARK(ConvergedVolume)->Unit(benchmark::kMillisecond);

static const OptimalSolid& solid_d50()
{
    static const OptimalSolid s = [] {
        set_selection("D50", 2);
        prepare_tables();
        return optimal_from_tables();
    }();
    return s;
}

static void OptimalMap(benchmark::State& state)
{
    const VolumeOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(optimal_map(solid_d50(), o));
}
BENCHMARK(OptimalMap)->Unit(benchmark::kMillisecond);

static void PointerMap(benchmark::State& state)
{
    const VolumeOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(pointer_map(o));
}
BENCHMARK(PointerMap)->Unit(benchmark::kMillisecond);

// The whole volume table of the built-in spaces (idms), the D50 solid given.
static void VolumeTable(benchmark::State& state)
{
    const VolumeOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(volume_figures(solid_d50(), {}, o));
}
BENCHMARK(VolumeTable)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
