// Benchmarks of the solids in three dimensions: the optimal solid's export, from the loci
// to the file's bytes, and frames of the CIELAB view drawn through softgl.
//
//   build/bench/bench_solids3d [--benchmark_filter=...]
//
// ExportOptimal: the mesh from the band colours (optimal_from_tables: both samplings'
// walks and each level's sort by angle), CIELAB, the vertices' display colours and the
// file's bytes (ply or glb), and with file:1 the file written through fileout.
// The heap is set as the viewer's main sets it, so that the export's 70 MB of blocks
// are not faulted in afresh each time (a first export in a new process pays for that).
// LabFrame: the frame of the CIELAB view for a model in wireframe (surface:0) or filled
// (surface:1), its solid built beforehand (the view keeps it by model).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <string>

#include "meshout/meshout.h"
#include "models/models.h"
#include "render/render.h"
#include "state/state.h"
#include "view3d/view3d.h"

// The viewer's start-up, once a process: a second one would find no frame to draw.
static void open_once()
{
    static bool opened = false;
    if (!opened)
        open_viewer();
    opened = true;
}

static void ExportOptimal(benchmark::State& state)
{
    open_once();
    model = 5;
    setmatrix();
    const bool glb = state.range(0) == 1, to_file = state.range(1) == 1;
    const std::string path = "/tmp/bench_solids3d_" + std::to_string(getpid()) + (glb ? ".glb" : ".ply");
    for (auto _ : state) {
        LabSolid s = solid_surface(5, true);
        const std::vector<std::uint8_t> colours = vertex_colours(s.xyz);
        const Mesh lab = lab_mesh(std::move(s.xyz), s.Xn, s.Zn);
        if (to_file) {
            std::string error;
            if (!write_mesh(path, MeshSpace::lab, lab, colours, s.name, error))
                state.SkipWithError(error.c_str());
        } else {
            const std::string bytes = glb ? glb_bytes(lab, colours, MeshSpace::lab, s.name)
                                          : ply_bytes(lab, colours, MeshSpace::lab, s.name);
            benchmark::DoNotOptimize(bytes.data());
        }
    }
    unlink(path.c_str());
}
BENCHMARK(ExportOptimal)
    ->ArgNames({"glb", "file"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

static void LabFrame(benchmark::State& state)
{
    open_once();
    use_lab_view();
    lab_view = 1;
    const View view = {(int)state.range(0), 0, (int)state.range(1)};
    draw_view(view); // builds the solid, which the view keeps
    for (auto _ : state)
        draw_view(view);
    lab_view = 0;
}
BENCHMARK(LabFrame)
    ->ArgNames({"model", "surface"})
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// As the viewer's main sets the heap: large blocks freed are kept for the next frame or
// export instead of being handed back and faulted in again.
int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
