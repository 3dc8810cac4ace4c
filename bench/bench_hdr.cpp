// Benchmarks of HDR colour volume (hdr/).
//
//   build/bench/bench_hdr [--benchmark_filter=...]
//
// MeasuredDisplay is one display's volumes in every space (ICtCp, CIELAB of the peak and
// of the diffuse white, CAM16-UCS, Jzazbz) from a 602-patch file in cd/m2, the file read
// once. ConvergedModel refines an additive model (BT.2020 at 1,000 cd/m2) until the
// volumes settle; ItpMap is the cylindrical map the shares come from. DisplayRow is the
// table of one --display model (BT.2020 at 1,000 cd/m2 over a black of 0.05) against the
// five references, whose figures and maps the build stored. The refinement maps its points
// on two threads: the CPU columns count both, the real time is the one to compare. The
// tables as a process: time build/gamutxy-report --hdr-volumes [--display ...].
#include <benchmark/benchmark.h>

#include "hdr/hdr.h"

static void MeasuredDisplay(benchmark::State& state)
{
    Measurements m;
    HdrDisplay d;
    std::string error;
    if (!read_solid_measurements(GAMUTXY_IDMS_DATA "/rgbw_lcd_602.txt", m, error) ||
        !measured_display(m, d, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const HdrOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(display_volumes(d, o));
}
BENCHMARK(MeasuredDisplay)->Unit(benchmark::kMillisecond);

static void ConvergedModel(benchmark::State& state)
{
    HdrDisplay d;
    builtin_display("bt2020-1000", d);
    const HdrOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(display_volumes(d, o));
}
BENCHMARK(ConvergedModel)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

static void ItpMap(benchmark::State& state)
{
    HdrDisplay d;
    builtin_display("bt2020-1000", d);
    const HdrOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(itp_map(d, o, o.map_levels));
}
BENCHMARK(ItpMap)->Unit(benchmark::kMillisecond);

static void DisplayRow(benchmark::State& state)
{
    HdrDisplay d;
    std::string error;
    if (!parse_display("tv=rec2020,1000,0.05", all_gamuts({}), d, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<HdrDisplay> refs;
    for (const std::string& key : hdr_reference_keys) {
        refs.push_back({});
        builtin_display(key, refs.back());
    }
    const HdrOptions o;
    for (auto _ : state)
        benchmark::DoNotOptimize(hdr_figures({d}, refs, o));
}
BENCHMARK(DisplayRow)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

BENCHMARK_MAIN();
