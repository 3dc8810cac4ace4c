// Benchmarks of the measurement reader.
//
//   build/bench/bench_measurements [--benchmark_filter=...]
//
// Fogra39 reads FOGRA39L.ti3 (1617 CMYK patches, Debian's icc-profiles-free) from memory,
// as --measurements does after read_file: the target is at most 3 ms. CubeSurface reads a
// display's 602-patch 11-level RGB cube surface and builds its closed mesh. HeaderKeywords
// reads a file of 100,000 header keywords (1.3 MB) before a two-patch table: the parser is
// linear in the file's size, so well under a second (a parser that looks each keyword up
// among those before it takes minutes). ParseOnly is the parser alone on FOGRA39L.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "cgats/cgats.h"
#include "input/input.h"

static void Fogra39(benchmark::State& state)
{
    const char* path = "/usr/share/color/icc/FOGRA39L.ti3";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        state.SkipWithError("FOGRA39L.ti3 is not installed (icc-profiles-free)");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    for (auto _ : state) {
        Measurements m;
        std::string error;
        if (!read_measurements_memory(bytes.data(), bytes.size(), path, m, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(m.patches.data());
    }
    state.SetItemsProcessed(state.iterations() * 1617);
}
BENCHMARK(Fogra39)->Unit(benchmark::kMillisecond);

static void CubeSurface(benchmark::State& state)
{
    std::string text = "CTI3\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
                       "RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
                       "NUMBER_OF_SETS 602\nBEGIN_DATA\n";
    char line[160];
    for (int i = 0; i <= 10; i++)
        for (int j = 0; j <= 10; j++)
            for (int k = 0; k <= 10; k++) {
                if (i % 10 && j % 10 && k % 10)
                    continue;
                const double r = i / 10.0, g = j / 10.0, b = k / 10.0;
                std::snprintf(line, sizeof line, "%g %g %g %.4f %.4f %.4f\n", 100 * r, 100 * g,
                              100 * b, 41.24 * r + 35.76 * g + 18.05 * b,
                              21.26 * r + 71.52 * g + 7.22 * b, 1.93 * r + 11.92 * g + 95.05 * b);
                text += line;
            }
    text += "END_DATA\n";
    for (auto _ : state) {
        Measurements m;
        std::string error;
        if (!read_measurements_memory(text.data(), text.size(), "display.ti3", m, error) ||
            !m.has_solid)
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(m.gamut.solid.triangles.data());
    }
}
BENCHMARK(CubeSurface)->Unit(benchmark::kMillisecond);

static std::string fogra39_text()
{
    std::ifstream in("/usr/share/color/icc/FOGRA39L.ti3", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

static void ParseOnly(benchmark::State& state)
{
    const std::string bytes = fogra39_text();
    if (bytes.empty()) {
        state.SkipWithError("FOGRA39L.ti3 is not installed (icc-profiles-free)");
        return;
    }
    for (auto _ : state) {
        CgatsFile f;
        CgatsError e;
        if (!parse_cgats(bytes, f, e))
            state.SkipWithError(e.reason.c_str());
        benchmark::DoNotOptimize(f.tables.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)bytes.size());
}
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

static void HeaderKeywords(benchmark::State& state)
{
    std::string text = "CGATS.17\n";
    char line[64];
    for (int i = 0; i < 100000; i++) {
        std::snprintf(line, sizeof line, "KW%06d 1234\n", i);
        text += line;
    }
    text += "BEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
            "BEGIN_DATA\n100 100 100 95 100 109\n100 0 0 41 21 2\nEND_DATA\n";
    for (auto _ : state) {
        Measurements m;
        std::string error;
        if (!read_measurements_memory(text.data(), text.size(), "keywords.txt", m, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(m.patches.data());
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)text.size());
}
BENCHMARK(HeaderKeywords)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
