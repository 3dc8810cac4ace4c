// Benchmarks of the numbers library and gamutxy-report's --inside.
//
//   build/bench/bench_report [--benchmark_filter=...]
//
// VolumesForAProfile is the volume table of gamutxy-report --volumes --profile P as the
// program computes it after its start: the D50 selection, the profile read (Little CMS's
// sRGB profile, from memory) and the table against the default references.
//
// InsideAnswers reads 10,000 colours (a grid over the XYZ box, a third of them inside
// the optimal solid) and writes one CSV line each: its items/s is lines a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <lcms2.h>

#include "colorimetry/colorimetry.h"
#include "report/report.h"

static const OptimalSolid& solid()
{
    static const OptimalSolid s = [] {
        prepare_tables();
        return optimal_from_tables();
    }();
    return s;
}

static std::string colours(int n)
{
    std::string text;
    char line[80];
    for (int i = 0; i < n; i++) {
        const double X = (i % 23) / 22.0, Y = (i / 23 % 19) / 18.0, Z = (i % 29) / 26.0;
        std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", X, Y, Z);
        text += line;
    }
    return text;
}

static void InsideAnswers(benchmark::State& state)
{
    const std::string text = colours(10000);
    const OptimalSolid& s = solid();
    // A regular file, rewritten each time: answers to anything else are flushed one by one,
    // and the benchmark measures the answers, not a write a line.
    std::FILE* out = std::tmpfile();
    for (auto _ : state) {
        std::rewind(out);
        std::FILE* in = fmemopen((void*)text.data(), text.size(), "r");
        benchmark::DoNotOptimize(answer_inside(in, out, stderr, s, false));
        std::fclose(in);
    }
    std::fclose(out);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(InsideAnswers)->Unit(benchmark::kMillisecond);

static void InsideOptimal(benchmark::State& state)
{
    const OptimalSolid& s = solid();
    double Y = 0.05;
    for (auto _ : state) {
        benchmark::DoNotOptimize(inside_optimal(s, 0.4 * Y / 0.42, Y, 0.45 * Y / 0.42));
        Y = Y > 0.95 ? 0.05 : Y + 0.001;
    }
}
BENCHMARK(InsideOptimal);

static void LabVolumes(benchmark::State& state)
{
    double m[9];
    rgb_to_xyz(spaces[3], m);
    for (auto _ : state)
        benchmark::DoNotOptimize(lab_volumes(solid(), m, default_slices));
}
BENCHMARK(LabVolumes)->Unit(benchmark::kMillisecond);

// The default coverage table's figures: every area and coverage, and the CIELAB volumes of
// the five spaces that share D65 with the optimal solid (the loci already computed).
static void DefaultTableFigures(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(figures(solid(), default_slices, 0, 1));
}
BENCHMARK(DefaultTableFigures)->Unit(benchmark::kMillisecond);

// The same from nothing, as gamutxy-report runs: the selection's tables, the solid (its
// own band walks), the figures.
static void DefaultTableFromStart(benchmark::State& state)
{
    for (auto _ : state) {
        prepare_selection();
        benchmark::DoNotOptimize(figures(optimal_from_tables(), default_slices, 0, 1));
    }
}
BENCHMARK(DefaultTableFromStart)->Unit(benchmark::kMillisecond);

static void LabVolumesMonteCarlo(benchmark::State& state)
{
    double m[9];
    rgb_to_xyz(spaces[3], m);
    for (auto _ : state)
        benchmark::DoNotOptimize(lab_volumes_mc(solid(), m, 100000, 1));
}
BENCHMARK(LabVolumesMonteCarlo)->Unit(benchmark::kMillisecond);

static void VolumesForAProfile(benchmark::State& state)
{
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(h, nullptr, &size);
    std::string bytes(size, '\0');
    cmsSaveProfileToMem(h, bytes.data(), &size);
    cmsCloseProfile(h);
    const std::map<std::string, std::string> given = {{"srgb-lcms.icc", bytes}};
    for (auto _ : state) {
        set_selection("D50", 2);
        prepare_selection();
        InputOptions o;
        o.profiles = {"srgb-lcms.icc"};
        o.given = &given;
        UserInputs u;
        std::string error;
        if (!load_inputs(o, u, error))
            state.SkipWithError(error.c_str());
        const std::vector<Gamut> gamuts = all_gamuts(u.gamuts);
        VolumeFigures f;
        volume_figures(gamuts, {space_count}, default_references, optimal_from_tables,
                       VolumeOptions{}, f, error);
        benchmark::DoNotOptimize(f.volume[0].volume);
    }
    set_selection("D65", 2);
    prepare_selection();
}
BENCHMARK(VolumesForAProfile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
