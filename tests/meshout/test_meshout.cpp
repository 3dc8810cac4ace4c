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

#include "tests/meshout/mesh_read.h"

namespace {

using namespace mesh_read;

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
        {1, 1, 401 * 1602 + 2, 0.0003},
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

// Each vertex in CIELAB is xyz_to_lab's, to the bit, though a ring's f(Y) is taken over.
TEST_F(SolidMesh, LabMeshIsXyzToLabOfEachVertex)
{
    const OptimalSolid s = optimal_from_tables();
    double p3[9];
    rgb_to_xyz(spaces[1], p3);
    for (const Mesh& m : {optimal_mesh(s, 8, 16), cube_surface(p3, 7)}) {
        const Mesh lab = lab_mesh(m, s.Xn, s.Zn);
        ASSERT_EQ(lab.xyz.size(), m.xyz.size());
        EXPECT_EQ(lab.triangles, m.triangles);
        for (int v = 0; v < m.vertex_count(); v++) {
            const double* p = &m.xyz[3 * (size_t)v];
            const Lab c = xyz_to_lab(p[0], p[1], p[2], s.Xn, s.Zn);
            ASSERT_EQ(lab.xyz[3 * (size_t)v], c.L) << "vertex " << v;
            ASSERT_EQ(lab.xyz[3 * (size_t)v + 1], c.a) << "vertex " << v;
            ASSERT_EQ(lab.xyz[3 * (size_t)v + 2], c.b) << "vertex " << v;
        }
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
                EXPECT_EQ(r.rgb, rgb); // a glb's colours through their linear values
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
