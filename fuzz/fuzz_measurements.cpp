// libFuzzer target: read_measurements_memory on any bytes, and the same bytes held to a
// solid (read_solid_measurements_memory) and to a display's 602-patch volume measurement
// (read_surface_measurements_memory), with the volume of what they accept. Besides what
// the sanitizers find, every broken promise of the reader aborts: a message or note that
// is empty or more than one printable line, a result touched on failure, no patches, a
// number that is not finite (a patch's XYZ, the white, its luminance) or a negative Y, a
// solid that is not closed; and of the stricter readers, an accepted file without a solid
// (or, for the layout, not 602 patches), or whose volume is not a finite number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "input/input.h"
#include "volume/volume.h"

static void check_message(const std::string& error)
{
    if (error.empty())
        std::abort();
    for (char c : error)
        if ((unsigned char)c < 32 || c == 127)
            std::abort();
}

// Every directed edge once, and its reverse once: closed and consistently oriented.
static void check_closed(const Mesh& mesh)
{
    if (mesh.triangles.empty() || mesh.triangles.size() % 3 || mesh.xyz.size() % 3)
        std::abort();
    std::vector<std::pair<int, int>> edges;
    for (size_t t = 0; t < mesh.triangles.size(); t += 3)
        for (int e = 0; e < 3; e++) {
            const int a = mesh.triangles[t + e], b = mesh.triangles[t + (e + 1) % 3];
            if (a < 0 || b < 0 || a >= mesh.vertex_count() || b >= mesh.vertex_count() || a == b)
                std::abort();
            edges.push_back({a, b});
        }
    std::sort(edges.begin(), edges.end());
    if (std::adjacent_find(edges.begin(), edges.end()) != edges.end())
        std::abort();
    for (const auto& [a, b] : edges)
        if (!std::binary_search(edges.begin(), edges.end(), std::make_pair(b, a)))
            std::abort();
    for (double v : mesh.xyz)
        if (!std::isfinite(v))
            std::abort();
}

// `layout602`: the display's 602-patch layout; else any solid.
static void check_solid(const uint8_t* data, size_t size, bool layout602)
{
    Measurements m;
    std::string error;
    if (!(layout602 ? read_surface_measurements_memory(data, size, "fuzz.ti3", m, error)
                    : read_solid_measurements_memory(data, size, "fuzz.ti3", m, error))) {
        check_message(error);
        return;
    }
    if (!m.has_solid ||
        (layout602 && (m.patches.size() != 602 || m.gamut.solid.vertex_count() != 602)))
        std::abort();
    check_closed(m.gamut.solid);
    const double v = map_volume(gamut_map(m.gamut, VolumeOptions{}));
    if (!std::isfinite(v) || v < 0)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check_solid(data, size, true);
    check_solid(data, size, false);
    Measurements m;
    m.patches.push_back({"untouched", 1, 2, 3});
    std::string error;
    if (!read_measurements_memory(data, size, "fuzz.ti3", m, error)) {
        check_message(error);
        if (m.patches.size() != 1 || m.patches[0].label != "untouched" || m.has_solid)
            std::abort();
        return 0;
    }
    if (m.patches.empty() || m.gamut.matrix || m.gamut.key != "fuzz")
        std::abort();
    double brightest = 0;
    for (const ColourPoint& p : m.patches) {
        if (!std::isfinite(p.X) || !std::isfinite(p.Y) || !std::isfinite(p.Z) || p.Y < 0)
            std::abort();
        brightest = std::max(brightest, p.Y);
    }
    if (!(brightest > 0) || !std::isfinite(m.gamut.white.x) || !std::isfinite(m.gamut.white.y))
        std::abort();
    if (!std::isfinite(m.white_luminance) || m.white_luminance < 0)
        std::abort();
    for (const std::string& note : m.notes)
        check_message(note);
    for (const Point2d& p : m.gamut.outline)
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            std::abort();
    if (m.has_solid)
        check_closed(m.gamut.solid);
    else if (!m.gamut.solid.xyz.empty() || !m.gamut.solid.triangles.empty())
        std::abort();
    return 0;
}
