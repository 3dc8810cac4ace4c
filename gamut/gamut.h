// The numbers behind the pictures, with no GL: colour spaces from their primaries and
// white, triangle areas and coverage on the xy and u'v' diagrams, the CIELAB volumes of
// the RGB solids and of the optimal colour solid, and whether a colour lies inside them.
// gamutxy-report, gamutxy-render and the web page call these; they only format.
//
// Scale: XYZ relative to a white of Y = 1. The optimal solid comes from the loci tables
// (optimal/, calcloci) of the selected illuminant and observer (colorimetry/), and the
// illuminant's white on the same scale is CIELAB's white.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

// A point of a plane: a chromaticity (x, y) or (u', v'), or (X, Z) of a section.
struct Point2d {
    double x, y;
};

// One RGB space: its primaries and white as chromaticities.
struct Space {
    const char* key;   // the name --overlay and the tables use: "srgb", "ntsc", ...
    const char* name;  // as printed: "sRGB", "NTSC 1953", ...
    Point2d red, green, blue;
    const char* white_name; // "D65", "C", "DCI", "D50", "ACES"
    Point2d white;
};

constexpr int space_count = 9; // the five models (1..5), then NTSC, DCI-P3, ProPhoto, ACEScg
extern const Space spaces[space_count];

// The index into spaces of "1".."5" or a key (case-insensitive); -1 if none.
int find_space(const std::string& name);

// RGB->XYZ by the standard method: the primaries at Y = 1 as columns, scaled so that
// R = G = B = 1 gives the white at Y = 1. Row-major: X = m[0] R + m[1] G + m[2] B.
void rgb_to_xyz(const Space& s, double m[9]);
// The inverse of a 3x3 matrix by cofactors; false when it is singular.
bool invert3(const double m[9], double inv[9]);
// Bradford's chromatic adaptation from one white to another (XYZ of each, any common
// scale), as a matrix on XYZ.
void bradford(const double from[3], const double to[3], double m[9]);

// u'v' of a chromaticity (CIE 1976 UCS).
Point2d to_uv(Point2d c);
// Area of a polygon by the shoelace formula, positive when counter-clockwise.
double polygon_area(const std::vector<Point2d>& p);
// A polygon clipped by a convex one (Sutherland-Hodgman); exact for convex inputs.
std::vector<Point2d> clip_convex(const std::vector<Point2d>& subject,
                                const std::vector<Point2d>& convex);
// The space's triangle on xy (uv false) or u'v' (uv true), counter-clockwise.
std::vector<Point2d> triangle(const Space& s, bool uv);
// The share (0..1) of space b's triangle that space a's triangle covers.
double coverage(const Space& a, const Space& b, bool uv);

// The spectral locus from 380 to 780 nm at the 0.5 nm sampling of the selected observer
// (xxbar, yybar, zzbar by default; needs prepare_tables), closed by the purple line; and
// the area inside it.
std::vector<Point2d> spectral_locus(bool uv);
double locus_area(bool uv);

// CIELAB relative to a white (Xn, 1, Zn).
struct Lab {
    double L, a, b;
};
Lab xyz_to_lab(double X, double Y, double Z, double Xn, double Zn);
// CIE's f(t) of those: the cube root above 216/24389, the straight segment below.
double lab_f(double t);
void lab_to_xyz(const Lab& c, double Xn, double Zn, double& X, double& Y, double& Z);

// The optimal colour solid as data. Each level's section is convex and holds the grey of
// its luminance, so it is stored as seen from that grey: the points of both samplings
// (X, Z), sorted by their angle around it. Between two levels the section at Y is the
// region around the grey of Y whose radius in each direction is interpolated linearly in
// Y; below the lowest level it shrinks linearly to black, above the top one to the white.
struct OptimalSolid {
    std::vector<double> Y;        // the levels' target luminances, rising
    std::vector<double> X, Z, A;  // [level * n + i]: the points by angle A (radians)
    int n = 0;                    // points per level: both samplings
    std::vector<double> box;      // [level * 4]: each level's least and greatest X, then Z
    double Xn = 0, Zn = 0;        // the illuminant's white at Y = 1
};
// The data without a window: the grid sizes, the 0.5 nm arrays, the luminance scale, the
// recorded selection of illuminant and observer (set_selection, D65 and 2 degrees unless
// changed) and the loci tables (calcloci), as the viewer's start-up and first frame make
// them.
void prepare_tables();
// The same but for the loci tables: all that the optimal solid (optimal_from_tables, which
// walks its own bands), the locus and the spectra need, without the 15 MB of the viewer's
// tables that only the pictures and --loci read.
void prepare_selection();
// The physical solid of the selected illuminant and observer (prepare_tables or the
// viewer's first frame must have set them up): the band colours of band_loci, whose walk
// takes no step from 780 nm back to 380 nm, and the selected white of the same trapezoid
// sums. The loci tables kjx1 ... that the pictures draw close the spectrum into a circle
// with that step; only the band-stop colours differ, by up to 7.6e-6 in X or Z.
OptimalSolid optimal_from_tables();

// The section at luminance Y (0 < Y < 1) as a polygon in (X, Z), in the "x" and "y"
// members: the interpolated radius in the directions of both levels' points.
std::vector<Point2d> optimal_section(const OptimalSolid& s, double Y);
// The section of an RGB solid (RGB->XYZ matrix m) at Y, as a convex polygon in (X, Z).
std::vector<Point2d> rgb_section(const double m[9], double Y);

enum class Where { out, in, on };
constexpr double boundary_tolerance = 1e-9; // the default width of "on"
// Whether XYZ lies inside the optimal solid (the interpolated sections above), or on
// its boundary: within tol of the section in X and Z, or black, or the white. Y above
// 1 or below 0 and non-finite values are out.
Where inside_optimal(const OptimalSolid& s, double X, double Y, double Z,
                     double tol = boundary_tolerance);
// Whether XYZ lies inside the RGB solid of XYZ->RGB matrix inv: on where a channel is
// within tol of 0 or 1 and none is outside by more.
Where inside_rgb(const double inv[9], double X, double Y, double Z,
                 double tol = boundary_tolerance);

// CIELAB volumes (white of the optimal solid): the RGB solid's, the optimal solid's and
// their intersection's.
struct Volumes {
    double rgb, optimal, both;
    double rgb_se = 0, optimal_se = 0, both_se = 0; // standard errors (Monte Carlo only)
};
// By sections: Gauss-Legendre's four nodes on each of `slices` / 40 equal panels of L*,
// the panels broken again at the lightness of each RGB solid's corners (where a section's
// area turns a corner as a function of L*); each section's area on the a*b* plane by the
// shoelace formula, an edge longer than 0.01 in (X, Z) (a curve in a*b*) cut into pieces,
// each the chord and the parabola through its middle. As precise as the midpoint rule on
// `slices` steps with edges cut below 0.002, in a fifth of the sections.
Volumes lab_volumes(const OptimalSolid& s, const double m[9], int slices);
// Seeded Monte Carlo: n points uniform in a box of L*a*b* around both solids.
Volumes lab_volumes_mc(const OptimalSolid& s, const double m[9], long n, unsigned long seed);

// ---- Gamuts of any kind -----------------------------------------------------------------
//
// Every figure and picture of a gamut takes this one type: a built-in space, primaries
// given on the command line, an ICC profile, a measurement file. XYZ is relative to the
// gamut's own white at Y = 1.

// A closed triangulated surface: vertices in XYZ, triangles as three vertex indices,
// counter-clockwise seen from outside (so that the divergence theorem gives a positive
// volume).
struct Mesh {
    std::vector<double> xyz;     // 3 numbers a vertex
    std::vector<int> triangles;  // 3 indices a triangle
    int vertex_count() const { return (int)(xyz.size() / 3); }
    int triangle_count() const { return (int)(triangles.size() / 3); }
};

// A colour shown as a point: a measured patch or a spectrum's colour, XYZ with its
// gamut's (or the illuminant's) white at Y = 1.
struct ColourPoint {
    std::string label;
    double X, Y, Z;
};

struct Gamut {
    std::string key;        // the name tables, --overlay and --solid use ("srgb", a file's stem)
    std::string name;       // as printed ("sRGB", "FOGRA39L")
    std::string white_name; // "D65", "C", "DCI", "D50", "ACES", or "measured"
    Point2d white{0, 0};    // the white's chromaticity
    bool matrix = false;    // an additive RGB display: the unit cube through m, exactly
    double m[9] = {};       // RGB -> XYZ, row-major, when matrix
    Point2d red{0, 0}, green{0, 0}, blue{0, 0}; // the primaries' chromaticities, when matrix
                                                // or a matrix/TRC profile
    std::vector<Point2d> outline; // the chromaticity outline on xy, counter-clockwise: the
                                  // primaries' triangle of a matrix gamut or a matrix/TRC
                                  // profile, the colours at full drive of a channel of any
                                  // other profile (full_drive_outline), else the convex hull
                                  // of the solid's vertices
    Mesh solid;             // when not matrix: the closed surface (empty: no solid)
    Mesh display_levels;    // a profile's RGB cube surface at 11 levels an edge (602 points)
                            // through its own transform, as display volume measurements
                            // sample it (empty: the solid serves every method)
    std::vector<ColourPoint> patches; // a measurement file's patches, XYZ with the white at
                                      // Y = 1 (of the chromaticity `white`)
    double white_luminance = 0; // the white's cd/m2 when measured in absolute units (0:
                                // relative, as every other gamut)
};

// Whether the gamut encloses colours, not only an outline: a matrix gamut's cube, or a
// mesh (a measurement file whose patches hold none has only its outline and patches).
inline bool has_solid(const Gamut& g)
{
    return g.matrix || !g.solid.triangles.empty();
}

// A built-in space as a gamut: its primaries, white and matrix exactly as rgb_to_xyz
// forms them.
Gamut gamut_of(const Space& s);
// An RGB matrix gamut from primaries and a white (chromaticities), as a Space's.
Gamut matrix_gamut(const std::string& key, const std::string& name, Point2d red, Point2d green,
                   Point2d blue, const std::string& white_name, Point2d white);
// The convex hull of points, counter-clockwise (Andrew's monotone chain); collinear
// points dropped.
std::vector<Point2d> convex_hull(std::vector<Point2d> points);
// The outline's polygon on xy (uv false) or u'v' (uv true).
std::vector<Point2d> outline_of(const Gamut& g, bool uv);
// The share (0..1) of b's outline that a's outline covers, on xy or u'v'.
double coverage(const Gamut& a, const Gamut& b, bool uv);

// A mesh made ready for many sections: its edges numbered once and its triangles sorted
// by their lowest vertex. The mesh must outlive it; loops() is not for two threads.
class MeshSlicer {
public:
    explicit MeshSlicer(const Mesh& m);
    // The section at luminance Y, as mesh_section gives it.
    std::vector<std::vector<Point2d>> loops(double Y) const;
    bool empty() const { return m.triangles.empty(); }

private:
    const Mesh& m;
    std::vector<int> tri_edges, edge_lo, edge_hi, order;
    std::vector<double> lowest, highest, sorted_lowest;
    mutable std::vector<int> next;    // a cut's edges: from -> to, -1 for none
    mutable std::vector<Point2d> at; // where the plane crosses an edge
};

// A mesh's section at luminance Y: closed loops in (X, Z), outer loops and holes turning
// opposite ways; and the area they enclose.
std::vector<std::vector<Point2d>> mesh_section(const Mesh& m, double Y);
double mesh_section_area(const std::vector<std::vector<Point2d>>& loops);
// Whether XYZ lies inside the closed mesh (its section at Y, by winding number), or within
// tol of its surface in X and Z.
Where inside_mesh(const Mesh& m, double X, double Y, double Z, double tol = boundary_tolerance);
Where inside_mesh(const MeshSlicer& s, double X, double Y, double Z,
                  double tol = boundary_tolerance);
// The volume the mesh encloses in XYZ, by the divergence theorem (positive when its
// triangles face outwards).
double mesh_volume(const Mesh& m);
// The surface of the unit RGB cube on a grid of n squares an edge, through the RGB ->
// XYZ matrix m: 6 n^2 + 2 vertices (602 for n = 10), two triangles a square, facing out
// when det m > 0.
Mesh cube_surface(const double m[9], int n);

// The optimal solid s as a closed surface facing out: the ring of every level_step-th
// level (the top one always) at the level's luminance, of every point_step-th of its
// points by angle, stitched to the next ring by angle (the directions the sections'
// interpolation pairs), and black and the white as poles. Ring r's point i is vertex
// r * points + i, black and the white the last two. With steps of 1: 401 x 1602 + 2
// vertices and 2 x 401 x 1602 triangles.
Mesh optimal_mesh(const OptimalSolid& s, int level_step = 1, int point_step = 1);
// A gamut's solid as a closed mesh: a matrix gamut's cube_surface on a grid of n squares
// an edge, any other its own mesh (empty when it has none).
Mesh gamut_mesh(const Gamut& g, int n);
// The mesh with each vertex in CIELAB of the white (Xn, 1, Zn), the plain xyz_to_lab, as
// (L*, a*, b*) in place of (X, Y, Z): the map has a positive Jacobian, so the triangles
// keep facing out and mesh_volume gives the CIELAB volume of the flat-triangled surface.
Mesh lab_mesh(const Mesh& m, double Xn, double Zn);
Mesh lab_mesh(Mesh&& m, double Xn, double Zn); // in place of the mesh's own vertices
// The gamut's white as (Xn, 1, Zn), from its chromaticity.
void white_of(const Gamut& g, double& Xn, double& Zn);
// Pointer's gamut of real surface colours (M. R. Pointer, 1980) as a reference gamut:
// its xy outline (32 points), its white SC, and its table of the greatest chroma C*ab at
// L* = 15, 20, .., 90 and hue 0, 10, .., 350 degrees (CIELAB of the white SC). No solid
// here: volume/ builds it from the table.
constexpr int pointer_lightness_count = 16, pointer_hue_count = 36;
extern const double pointer_chroma[pointer_lightness_count][pointer_hue_count]; // [L][h]
extern const Point2d pointer_white; // SC: x 0.310056734303928, y 0.316145704789204
constexpr int pointer_xy_count = 32;
extern const Point2d pointer_xy[pointer_xy_count]; // the outline's points in the table's order
Gamut pointer_gamut();

// Every figure of the coverage table, for the optimal solid s: one row a gamut, the
// built-in spaces first.
struct SpaceFigures {
    double xy_area, uv_area;   // the outline's area on xy and on u'v'
    double xy_share, uv_share; // the same over the area inside the spectral locus (0..1)
    bool lab_figures;          // the CIELAB figures below are filled: the gamut's white is
                               // the selected illuminant's, or it is a user's gamut (adapted
                               // below), and the observer is 2 degrees
    bool adapted = false;      // a user's gamut of another white: its solid brought to the
                               // illuminant's white by Bradford for the CIELAB figures
    bool mc_figures;           // lab_mc is filled (matrix gamuts, when asked for)
    Volumes lab, lab_mc;       // by sections, and by Monte Carlo when asked for
};
struct Figures {
    std::string illuminant; // the selection the solid and the locus come from
    int observer;           // 2 or 10
    double locus_xy, locus_uv; // the areas inside the spectral locus and the purple line
    double optimal_volume;     // the optimal solid's CIELAB volume, by sections
    std::vector<Gamut> gamuts; // the rows: the built-in spaces, then the user's
    std::vector<SpaceFigures> space;              // [gamut]
    std::vector<std::vector<double>> cover_xy;    // [a][b]: the share of b's outline a covers
    std::vector<std::vector<double>> cover_uv;
    long mc_points = 0; // 0: no Monte Carlo estimates
};
constexpr int default_slices = 1000;
// The built-in spaces as gamuts, then `extra` (their keys made unique without regard to
// case: "-2", "-3" added).
std::vector<Gamut> all_gamuts(const std::vector<Gamut>& extra);
// Whether two keys name the same gamut: keys match without regard to case, as the
// built-in names do.
bool same_key(const std::string& a, const std::string& b);
// The keys of the gamuts, "a, b, c", for a refusal that lists what may be given.
std::string key_list(const std::vector<Gamut>& gamuts);
// mc_points > 0 adds the Monte Carlo estimates, each gamut seeded with seed + its index.
Figures figures(const OptimalSolid& s, int slices, long mc_points, unsigned long seed,
                const std::vector<Gamut>& extra = {});
// Whether a gamut shares the white of the optimal solid of the selection (and the 2
// degree observer), so that its CIELAB figures are comparable: a built-in space by its
// white's name, any other by its white's chromaticity, within white_tolerance of the
// illuminant's.
constexpr double white_tolerance = 0.0005;
bool shares_white(const Gamut& g, bool builtin);
// "D65" or "D50" where the chromaticity w lies within `within` of that white in x and in
// y, else null: a profile's media white within white_tolerance, a measured paper or
// display white within 0.005, the tables' label within white_tolerance.
const char* named_white(Point2d w, double within);
// The white as the tables print it: a built-in space's by its name; any other's by the
// name of D65 or D50 where it lies within white_tolerance of it, else its chromaticity
// ("0.3134,0.3301").
std::string white_label(const Gamut& g, bool builtin);
// The gamut's solid with its white brought to the selected illuminant's by Bradford: a
// matrix gamut's matrix, a mesh's vertices (the outline as it is).
Gamut adapted_to_illuminant(const Gamut& g);
// The CIELAB volumes (white of the optimal solid) of `count` gamuts with the optimal
// solid's and their intersections, by sections as lab_volumes, each section of the
// optimal solid formed once for all: a matrix gamut from its RGB solid's sections, a mesh
// from its sections' loops. Returns the optimal solid's volume (count may be 0).
double lab_volumes(const OptimalSolid& s, int slices, const Gamut* const* g, int count,
                   Volumes* v);
// Whether colours lie in each of a list of gamuts' solids, made ready once: a matrix
// gamut's inverse formed, a mesh's slicer built. The gamuts must outlive it.
class GamutMembership {
public:
    explicit GamutMembership(const std::vector<Gamut>& gamuts);
    // Whether XYZ lies in gamut i's solid (Where::out when it has none).
    Where at(size_t i, double X, double Y, double Z, double tol = boundary_tolerance) const;

private:
    const std::vector<Gamut>& gamuts;
    std::vector<std::array<double, 9>> inverse;
    std::vector<std::unique_ptr<MeshSlicer>> slicers;
};
