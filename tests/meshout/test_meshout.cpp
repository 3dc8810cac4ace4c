// The solids as closed meshes and their files: the optimal solid's mesh, PLY and glTF
// binary read back as another program reads them, and the figures that must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "colorimetry/colorimetry.h"
#include "gamut/gamut.h"
#include "meshout/meshout.h"

namespace {

// Every edge in exactly two triangles, walked once each way: closed and oriented alike.
// Returns the number of directed edges that break it.
int broken_edges(const std::vector<int>& triangles)
{
    std::vector<std::uint64_t> directed;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (int e = 0; e < 3; e++)
            directed.push_back((std::uint64_t)(std::uint32_t)triangles[t + e] << 32 |
                               (std::uint32_t)triangles[t + (e + 1) % 3]);
    std::sort(directed.begin(), directed.end());
    int broken = 0;
    for (size_t i = 0; i < directed.size(); i++) {
        const std::uint64_t back = directed[i] << 32 | directed[i] >> 32;
        const bool twice = i + 1 < directed.size() && directed[i + 1] == directed[i];
        if (twice || !std::binary_search(directed.begin(), directed.end(), back))
            broken++;
    }
    return broken;
}

double signed_volume(const std::vector<float>& xyz, const std::vector<int>& triangles)
{
    double six = 0.0;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const float* a = &xyz[3 * (size_t)triangles[t]];
        const float* b = &xyz[3 * (size_t)triangles[t + 1]];
        const float* c = &xyz[3 * (size_t)triangles[t + 2]];
        six += (double)a[0] * ((double)b[1] * c[2] - (double)b[2] * c[1]) -
               (double)a[1] * ((double)b[0] * c[2] - (double)b[2] * c[0]) +
               (double)a[2] * ((double)b[0] * c[1] - (double)b[1] * c[0]);
    }
    return six / 6.0;
}

// A file read back: positions as written, colours, triangles.
struct Read {
    std::vector<float> xyz;
    std::vector<std::uint8_t> rgb;   // PLY only
    std::vector<int> triangles;
    std::string json;                // glb only
};

template <typename T> T take(const std::string& s, size_t& at)
{
    T v;
    std::memcpy(&v, s.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

// A binary little-endian PLY of exactly the layout meshout writes; fails the test if not.
Read read_ply(const std::string& s)
{
    Read r;
    const size_t end = s.find("end_header\n");
    EXPECT_NE(end, std::string::npos);
    const std::string header = s.substr(0, end);
    EXPECT_EQ(header.rfind("ply\nformat binary_little_endian 1.0\n", 0), 0u);
    int nv = 0, nt = 0;
    for (size_t line = 0; line < header.size(); line = header.find('\n', line) + 1) {
        std::sscanf(header.c_str() + line, "element vertex %d", &nv);
        std::sscanf(header.c_str() + line, "element face %d", &nt);
        if (header.find('\n', line) == std::string::npos)
            break;
    }
    size_t at = end + 11;
    EXPECT_EQ(s.size(), at + 15 * (size_t)nv + 13 * (size_t)nt);
    for (int v = 0; v < nv; v++) {
        for (int k = 0; k < 3; k++)
            r.xyz.push_back(take<float>(s, at));
        for (int k = 0; k < 3; k++)
            r.rgb.push_back(take<std::uint8_t>(s, at));
    }
    for (int t = 0; t < nt; t++) {
        EXPECT_EQ(take<std::uint8_t>(s, at), 3);
        for (int k = 0; k < 3; k++)
            r.triangles.push_back(take<int>(s, at));
    }
    return r;
}

// A glb's two chunks, the positions and indices through its accessors' byte ranges.
Read read_glb(const std::string& s)
{
    Read r;
    size_t at = 0;
    EXPECT_EQ(take<std::uint32_t>(s, at), 0x46546C67u);
    EXPECT_EQ(take<std::uint32_t>(s, at), 2u);
    EXPECT_EQ(take<std::uint32_t>(s, at), s.size());
    const std::uint32_t json_length = take<std::uint32_t>(s, at);
    EXPECT_EQ(take<std::uint32_t>(s, at), 0x4E4F534Au);
    EXPECT_EQ(json_length % 4, 0u);
    r.json = s.substr(at, json_length);
    at += json_length;
    const std::uint32_t bin_length = take<std::uint32_t>(s, at);
    EXPECT_EQ(take<std::uint32_t>(s, at), 0x004E4942u);
    EXPECT_EQ(at + bin_length, s.size());
    // The counts, as the accessors give them.
    auto count_of = [&](int accessor) {
        size_t p = 0;
        for (int i = 0; i <= accessor; i++)
            p = r.json.find("\"count\":", p + 1);
        return std::stoul(r.json.substr(p + 8));
    };
    const size_t nv = count_of(0), ni = count_of(2);
    EXPECT_EQ(count_of(1), nv);
    EXPECT_EQ(bin_length, 24 * nv + 4 * ni);
    for (size_t i = 0; i < 3 * nv; i++)
        r.xyz.push_back(take<float>(s, at));
    at += 12 * nv; // the colours
    for (size_t i = 0; i < ni; i++)
        r.triangles.push_back(take<int>(s, at));
    return r;
}

class SolidMesh : public ::testing::Test {
protected:
    static void SetUpTestSuite() { prepare_tables(); }
};

TEST_F(SolidMesh, OptimalMeshIsClosedFacesOutAndHoldsTheSolid)
{
    const OptimalSolid s = optimal_from_tables();
    const double by_sections = lab_volumes(s, default_slices, nullptr, 0, nullptr);
    const struct {
        int level_step, point_step, vertices;
        double lab_tolerance; // share of the sections' CIELAB volume
    } cases[] = {
        {1, 1, 401 * 1602 + 2, 0.0005},
        {2, 4, 201 * 401 + 2, 0.005},
        {400, 534, 2 * 3 + 2, 1.0}, // two levels, three points: still closed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level_step << " x " << c.point_step);
        const Mesh m = optimal_mesh(s, c.level_step, c.point_step);
        EXPECT_EQ(m.vertex_count(), c.vertices);
        EXPECT_EQ(m.triangle_count(), 2 * (c.vertices - 2));
        EXPECT_EQ(broken_edges(m.triangles), 0);
        EXPECT_GT(mesh_volume(m), 0.0);
        const double lab = mesh_volume(lab_mesh(m, s.Xn, s.Zn));
        EXPECT_NEAR(lab, by_sections, c.lab_tolerance * by_sections)
            << "CIELAB volume " << lab << " against " << by_sections << " by sections";
    }
}

// The mesh's sections are the solid's: at each level its ring, between levels within
// what the pairing of directions leaves.
TEST_F(SolidMesh, OptimalMeshSectionsAreTheSolids)
{
    const OptimalSolid s = optimal_from_tables();
    const Mesh m = optimal_mesh(s);
    const MeshSlicer slicer(m);
    for (double Y : {0.0002, 0.01, 0.1, 0.18, 0.5, 0.73, 0.9, 0.9995}) {
        SCOPED_TRACE(Y);
        const auto loops = slicer.loops(Y);
        ASSERT_EQ(loops.size(), 1u);
        const double want = std::fabs(polygon_area(optimal_section(s, Y)));
        EXPECT_NEAR(mesh_section_area(loops), want, 2e-4 * want);
    }
}

// Each file read back as another program reads it: the same triangles, closed and facing
// out on the file's axes, with the mesh's volume (to float rounding), and each vertex's
// colour.
TEST_F(SolidMesh, FilesKeepTheSurfaceItsTurningAndItsVolume)
{
    double srgb[9];
    rgb_to_xyz(spaces[0], srgb);
    const OptimalSolid s = optimal_from_tables();
    const Mesh cube = cube_surface(srgb, 16), optimal = optimal_mesh(s, 2, 2);
    const struct {
        const char* what;
        const Mesh* xyz;
    } solids[] = {{"sRGB", &cube}, {"optimal", &optimal}};
    for (const auto& solid : solids)
        for (MeshSpace space : {MeshSpace::xyz, MeshSpace::lab})
            for (MeshFormat format : {MeshFormat::ply, MeshFormat::glb}) {
                SCOPED_TRACE(testing::Message()
                             << solid.what << (space == MeshSpace::lab ? " lab " : " xyz ")
                             << (format == MeshFormat::ply ? "ply" : "glb"));
                const Mesh m = space == MeshSpace::lab ? lab_mesh(*solid.xyz, s.Xn, s.Zn)
                                                       : *solid.xyz;
                // Colours that differ in every channel and from vertex to vertex.
                std::vector<std::uint8_t> rgb(3 * (size_t)m.vertex_count());
                for (size_t i = 0; i < rgb.size(); i++)
                    rgb[i] = (std::uint8_t)(i * 7 + i / 3);
                const Read r = format == MeshFormat::ply ? read_ply(ply_bytes(m, rgb, space, "x"))
                                                         : read_glb(glb_bytes(m, rgb, space, "x"));
                EXPECT_EQ(r.triangles, m.triangles);
                EXPECT_EQ(broken_edges(r.triangles), 0);
                const double want = mesh_volume(m), got = signed_volume(r.xyz, r.triangles);
                EXPECT_GT(want, 0.0);
                EXPECT_NEAR(got, want, 2e-6 * want);
                if (format == MeshFormat::ply) {
                    EXPECT_EQ(r.rgb, rgb);
                }
                // L* runs along the file's up axis: z in PLY, y in glTF.
                if (space == MeshSpace::lab) {
                    const int up = format == MeshFormat::ply ? 2 : 1;
                    EXPECT_EQ(r.xyz[3 * 5 + up], (float)m.xyz[3 * 5]);
                }
            }
}

TEST(MeshFiles, FormatByExtensionAndHostileNames)
{
    const struct {
        const char* path;
        bool known;
        MeshFormat format;
    } cases[] = {
        {"a.ply", true, MeshFormat::ply}, {"A.GLB", true, MeshFormat::glb},
        {"a.gltf", false, MeshFormat::ply}, {"ply", false, MeshFormat::ply},
        {"a.png", false, MeshFormat::ply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MeshFormat f = MeshFormat::ply;
        EXPECT_EQ(mesh_format_of(c.path, f), c.known);
        if (c.known) {
            EXPECT_EQ(f, c.format);
        }
    }
    // A name with a line break, a quote and a byte beyond ASCII cannot break the header
    // or the JSON.
    double srgb[9];
    rgb_to_xyz(spaces[0], srgb);
    const Mesh m = cube_surface(srgb, 1);
    const std::vector<std::uint8_t> rgb(3 * (size_t)m.vertex_count(), 9);
    const std::string name = "a\nelement vertex 1\"}\xc3\xa9";
    const Read p = read_ply(ply_bytes(m, rgb, MeshSpace::xyz, name));
    EXPECT_EQ(p.triangles, m.triangles);
    const Read g = read_glb(glb_bytes(m, rgb, MeshSpace::xyz, name));
    EXPECT_EQ(g.json.find('\n'), std::string::npos);
    EXPECT_NE(g.json.find("\"name\":\"a?element vertex 1?}?? (XYZ)\""), std::string::npos) << g.json;
}

} // namespace
