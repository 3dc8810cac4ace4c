// The surface of a device's colour solid as a closed triangle mesh: the boundary of its
// device space sampled on a regular grid, and the volume such a mesh encloses.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "input/input.h"

// clang-format off
// The square faces of the device space whose image bounds the colour solid: per face,
// each channel's fixed value (0 or 1) or -1 where the channel runs over [0, 1]; two run.
//
// RGB: the six faces of the cube.
//
// CMYK: the device space is a 4-cube, whose image in colour space has no single set of
// boundary faces; we take the twelve square faces that follow a subtractive press's
// solid, in which black scales a colour towards the black point:
//   - the light shell: the CMY cube's three faces through paper white (one of C, M, Y at
//     0, no black), up to the hexagon of primaries and secondaries;
//   - the dark band: that hexagon's six edges (one of C, M, Y at 1, another at 0) darkened
//     with black from 0 to 1: a colour of greatest chroma for its lightness on the way
//     to black, where adding the third ink would dull it first;
//   - the cap: the CMY cube's three faces through C = M = Y = 1 at full black, closing
//     the surface at the darkest colour, all four inks at 1.
// Its corners are white, the six primaries and secondaries and the four-ink black, the
// eight vertices of the smallest gamut boundary descriptor for CMYK, and the sides'
// shared edges meet pairwise, so the surface is closed.
static const int rgb_faces[][4] = {
//    R   G   B
    { 0, -1, -1},  { 1, -1, -1},
    {-1,  0, -1},  {-1,  1, -1},
    {-1, -1,  0},  {-1, -1,  1},
};
static const int cmyk_faces[][4] = {
//    C   M   Y   K
    { 0, -1, -1,  0},  {-1,  0, -1,  0},  {-1, -1,  0,  0},   // light shell
    { 1, -1,  0, -1},  { 1,  0, -1, -1},                       // dark band
    {-1,  1,  0, -1},  { 0,  1, -1, -1},
    {-1,  0,  1, -1},  { 0, -1,  1, -1},
    { 1, -1, -1,  1},  {-1,  1, -1,  1},  {-1, -1,  1,  1},   // cap
};
// clang-format on

// Each face is triangulated counter-clockwise in its own (u, v), the two running channels
// in order: its sides run (0,0)->(1,0)->(1,1)->(0,1)->(0,0). Two faces meeting at a side
// must run it in opposite directions; a walk over the faces from the first decides which
// faces to triangulate the other way round. A device corner is the set of its channels at 1.
static std::vector<char> face_flips(const int (*faces)[4], int face_count, int channels)
{
    struct Side {
        int from, to;
    };
    std::vector<std::vector<Side>> sides(face_count);
    for (int f = 0; f < face_count; f++) {
        int fixed = 0, run[2], r = 0;
        for (int c = 0; c < channels; c++) {
            if (faces[f][c] < 0)
                run[r++] = c;
            else if (faces[f][c] == 1)
                fixed |= 1 << c;
        }
        const int uv[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
        for (int k = 0; k < 4; k++) {
            const int a = fixed | uv[k][0] << run[0] | uv[k][1] << run[1];
            const int b = fixed | uv[k + 1][0] << run[0] | uv[k + 1][1] << run[1];
            sides[f].push_back({a, b});
        }
    }
    std::vector<char> flip(face_count, 0), seen(face_count, 0);
    std::vector<int> stack = {0};
    seen[0] = 1;
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        for (int g = 0; g < face_count; g++)
            for (const Side& p : sides[f])
                for (const Side& q : sides[g])
                    if (!seen[g] && p.from == q.from && p.to == q.to) {
                        flip[g] = !flip[f];
                        seen[g] = 1;
                        stack.push_back(g);
                    } else if (!seen[g] && p.from == q.to && p.to == q.from) {
                        flip[g] = flip[f];
                        seen[g] = 1;
                        stack.push_back(g);
                    }
    }
    return flip;
}

DeviceSurface device_surface(int channels, int steps)
{
    DeviceSurface s;
    s.channels = channels;
    const int(*faces)[4] = channels == 4 ? cmyk_faces : rgb_faces;
    const int face_count = channels == 4 ? 12 : 6;
    const std::vector<char> flip = face_flips(faces, face_count, channels);
    // A vertex is its grid coordinates (0..steps per channel), so the faces' shared
    // edges give the same vertex and the value i / steps is computed once.
    std::unordered_map<long long, int> index;
    index.reserve((std::size_t)face_count * (steps + 1) * (steps + 1));
    auto vertex = [&](const int* grid) {
        long long key = 0;
        for (int c = 0; c < channels; c++)
            key = key * (steps + 1) + grid[c];
        const auto found = index.emplace(key, (int)(s.device.size() / channels));
        if (found.second)
            for (int c = 0; c < channels; c++)
                s.device.push_back((double)grid[c] / steps);
        return found.first->second;
    };
    s.device.reserve((std::size_t)face_count * (steps + 1) * (steps + 1) * channels);
    s.triangles.reserve((std::size_t)face_count * steps * steps * 6);
    std::vector<int> row((std::size_t)(steps + 1) * (steps + 1));
    for (int f = 0; f < face_count; f++) {
        int run[2], r = 0, grid[4];
        for (int c = 0; c < channels; c++) {
            if (faces[f][c] < 0)
                run[r++] = c;
            else
                grid[c] = faces[f][c] * steps;
        }
        for (int j = 0; j <= steps; j++)
            for (int i = 0; i <= steps; i++) {
                grid[run[0]] = i;
                grid[run[1]] = j;
                row[(std::size_t)j * (steps + 1) + i] = vertex(grid);
            }
        // Each square (i, j) split along its diagonal from (i, j) to (i + 1, j + 1).
        for (int j = 0; j < steps; j++)
            for (int i = 0; i < steps; i++) {
                const int v00 = row[(std::size_t)j * (steps + 1) + i];
                const int v10 = row[(std::size_t)j * (steps + 1) + i + 1];
                const int v11 = row[(std::size_t)(j + 1) * (steps + 1) + i + 1];
                const int v01 = row[(std::size_t)(j + 1) * (steps + 1) + i];
                const int ccw[6] = {v00, v10, v11, v00, v11, v01};
                const int cw[6] = {v00, v11, v10, v00, v01, v11};
                const int* two = flip[f] ? cw : ccw;
                s.triangles.insert(s.triangles.end(), two, two + 6);
            }
    }
    return s;
}

double mesh_lab_volume(const Mesh& m, double Xn, double Zn)
{
    return mesh_volume(lab_mesh(m, Xn, Zn));
}

std::vector<Point2d> full_drive_outline(int channels, const std::vector<double>& device,
                                        const std::vector<double>& xyz)
{
    std::vector<Point2d> xy;
    const std::size_t count = xyz.size() / 3;
    for (std::size_t i = 0; i < count && (i + 1) * channels <= device.size(); i++) {
        const double* d = &device[i * channels];
        bool full = false;
        if (channels == 4)
            full = d[3] == 0 && (d[0] == 1 || d[1] == 1 || d[2] == 1);
        else
            for (int c = 0; c < channels; c++)
                full = full || d[c] == 1;
        const double X = xyz[3 * i], Y = xyz[3 * i + 1], Z = xyz[3 * i + 2];
        const double s = X + Y + Z;
        if (full && s > 0 && std::isfinite(s))
            xy.push_back({X / s, Y / s});
    }
    std::vector<Point2d> hull = convex_hull(std::move(xy));
    if (hull.size() < 3)
        hull.clear();
    return hull;
}
