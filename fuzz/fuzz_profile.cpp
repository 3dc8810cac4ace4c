// libFuzzer target for the ICC profile reader: any bytes through read_profile_memory.
// Little CMS is fuzzed upstream; what this exercises is our glue around it: the size and
// class checks, the colorants' adaptation, the meshes and the outline. Besides the
// sanitizers' findings, it stops on a broken promise of the reader: a refusal that is not
// one printable line naming the file, or a gamut with a number that is not finite, a
// triangle that points past the vertices, or an outline of fewer than three corners.
//
// Seeds (corpus/profile/), made with Little CMS as tests/input/profiles.h makes them:
// sRGB's primaries as a v2 and a v4 matrix/TRC profile and as a v2 one with the media
// white in place of the chad tag, a 2-point RGB CLUT, the press as a 3-point CMYK CLUT, a
// grey profile and the v4 sRGB cut in half; and regression-*, inputs the fuzzer found.
//
// Built with FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION, read_profile makes its meshes on
// coarse grids (profile.cpp).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "input/input.h"

static void require(bool ok)
{
    if (!ok)
        std::abort();
}

// A closed mesh's promises: finite vertices, triangles within them.
static void check_mesh(const Mesh& m)
{
    require(m.vertex_count() > 0 && m.triangle_count() > 0);
    for (double v : m.xyz)
        require(std::isfinite(v));
    for (int i : m.triangles)
        require(i >= 0 && i < m.vertex_count());
}

static void check_gamut(const Gamut& g)
{
    require(!g.key.empty() && !g.name.empty() && g.name.size() <= 40);
    require(std::isfinite(g.white.x) && std::isfinite(g.white.y));
    require(g.outline.size() >= 3);
    for (const Point2d& p : g.outline)
        require(std::isfinite(p.x) && std::isfinite(p.y));
    require(!g.matrix); // every profile is read through its transform
    check_mesh(g.solid);
    require(mesh_volume(g.solid) > 0);
    // An RGB profile's cube at 11 levels: 602 points on the same transform.
    if (!g.display_levels.triangles.empty()) {
        check_mesh(g.display_levels);
        require(g.display_levels.vertex_count() == 602);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name = "fuzz.icc";
    Gamut g;
    std::string error;
    if (read_profile_memory(data, size, name, g, error)) {
        check_gamut(g);
    } else {
        require(error.rfind(name + ": ", 0) == 0);
        require(error.size() > name.size() + 2);
        for (char c : error) // one line of printable text
            require(c >= 0x20 && c < 0x7f);
        require(g.key.empty()); // untouched
    }
    return 0;
}
