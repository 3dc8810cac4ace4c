// Colour volume as display standards measure it, in numbers: a gamut's solid as a closed
// triangulated surface in CIELAB, integrated cylindrically over a grid of L* and hue, the
// intersection of two gamuts from the same grid, and the gamut rings drawn from it.
//
//     CylinderMap a = gamut_map(gamut_of(spaces[0]), VolumeOptions{});  // sRGB, 602 points
//     CylinderMap b = gamut_map(gamut_of(spaces[3]), VolumeOptions{});  // Rec. 2020
//     double va = map_volume(a), both = intersection_volume(a, b);      // CIELAB units^3
//     GamutRings r = gamut_rings(a);                                    // for the picture
//
// CIELAB: XYZ scaled so that the gamut's white has Y = 100, adapted to D50 by Bradford
// (Adaptation::bradford, the default) and taken with D50 as CIELAB's white; or with the
// gamut's own white as CIELAB's white (Adaptation::none).
//
// The grid: L* cells of 1 (0..100) and hue cells of 1 degree, the first starting at
// hue_start. In each cell the ray from the L* axis at the cell's centre lightness, in the
// centre hue, meets the surface's triangles; its signed crossings (leaving or entering the
// solid) give the chroma intervals [Cin, Cout] that lie inside, and the cell holds
// dL * dh * (Cout^2 - Cin^2) / 2 of volume (dh in radians). Two maps on the same grid give
// their intersection cell by cell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gamut/gamut.h"

enum class Adaptation { bradford, none };
// idms: the RGB cube's surface sampled at 11 encoded levels an edge (602 points), through
// the display's transfer function; converged: that surface refined until the volume moves
// by under 0.01 %, which no longer depends on the transfer function. An RGB profile takes
// its cube at 11 levels through its own transform (display_levels) for idms, and its
// solid, refined the same way, for converged; any other mesh gamut (a CMYK profile, a
// measurement file) is its own surface under both.
enum class VolumeMethod { idms, converged };

struct VolumeOptions {
    VolumeMethod method = VolumeMethod::idms;
    Adaptation adaptation = Adaptation::bradford;
    int lightness_cells = 100; // L* from 0 to 100
    int hue_cells = 360;       // round the full circle
    double hue_start = 0.0;    // degrees: where the first hue cell begins
};

// ---- Transfer functions: the encoded value a display is driven with -> linear light ----
//
// sRGB: the sRGB curve (IEC 61966-2-1). P3-D65, model 5, a --space given on the command
// line: the sRGB curve too. Adobe RGB: gamma 563/256. Rec. 2020: gamma 2.4 (BT.1886 with
// a black of 0). NTSC 1953: gamma 2.2. DCI-P3: gamma 2.6. ProPhoto: gamma 1.8. ACEScg:
// linear. Only the idms surface depends on it.
struct Transfer {
    enum Kind { srgb, gamma, linear } kind = srgb;
    double exponent = 1.0; // for gamma
};
double decode(const Transfer& t, double encoded);
Transfer transfer_of(const Gamut& g); // by the gamut's key; the sRGB curve if unknown

// The surface of a matrix gamut's RGB cube at n + 1 encoded levels an edge (0, 1/n, .., 1):
// 6 n^2 + 2 points, each grid square two triangles, facing outwards; XYZ with the white
// at Y = 1.
Mesh display_surface(const Gamut& g, const Transfer& t, int n = 10);

// ---- CIELAB of a gamut --------------------------------------------------------------

// From XYZ relative to a white of Y = 1 (the gamut's `white` chromaticity) to the XYZ
// that CIELAB is taken of (Y = 100 scale, adapted), and CIELAB's white on that scale.
// D50 from its chromaticity (0.3457, 0.3585), as the display volume method takes it.
extern const double volume_d50[3];
struct LabFrame {
    double m[9];        // row-major: XYZ (white Y = 1) -> adapted XYZ (white Y = 100)
    double Xn, Yn, Zn;  // CIELAB's white: volume_d50 x 100, or the gamut's
};
LabFrame lab_frame(Point2d white, Adaptation a);
Lab frame_lab(const LabFrame& f, double X, double Y, double Z);
// The mesh with each vertex mapped to (L*, a*, b*); triangles as they are.
Mesh lab_mesh(const Mesh& xyz, const LabFrame& f);

// ---- The cylindrical map ------------------------------------------------------------

// Per cell (i * hue_cells + k: lightness cell i, hue cell k) the chroma intervals inside
// the solid, rising and disjoint: chroma[2 j], chroma[2 j + 1] for j in first[c] ..
// first[c + 1] - 1.
struct CylinderMap {
    int lightness_cells = 0, hue_cells = 0;
    double hue_start = 0.0;
    std::vector<int> first;     // lightness_cells * hue_cells + 1
    std::vector<double> chroma; // Cin, Cout pairs
    double cell_lightness(int i) const; // the centre: (i + 0.5) * 100 / lightness_cells
    double cell_hue(int k) const;       // the centre in degrees
};

// A closed mesh given in CIELAB (L*, a*, b* as x, y, z), either orientation.
CylinderMap cylinder_map(const Mesh& lab, const VolumeOptions& o);
// A gamut's map: a matrix gamut's display surface (idms) or its refinement (converged);
// a mesh gamut's display_levels (idms, where it has them) or its solid with its triangles
// cut until the volume moves by under 0.01 % (converged, with display_levels); else its
// own surface. Empty (no cells) when the gamut has no solid.
// `levels`, when given, gets the levels an edge the surface was sampled at (0: a mesh).
CylinderMap gamut_map(const Gamut& g, const VolumeOptions& o, int* levels = nullptr);
// The optimal colour solid from its sections: at each lightness cell's centre the section
// at that luminance, mapped to a*b* with the solid's own white (under D50 that is D50),
// and each hue's ray met with it. No mesh.
CylinderMap optimal_map(const OptimalSolid& s, const VolumeOptions& o);
// Pointer's gamut (gamut/pointer_gamut): its solid from the L*, hue table, chroma
// interpolated linearly in L* and hue, shrinking linearly to black below L* 15 and to the
// white above L* 90; brought from its white SC to D50 by Bradford (or kept in SC's CIELAB
// with Adaptation::none).
CylinderMap pointer_map(const VolumeOptions& o);

// The maps of the optimal solid under D50 (2 degrees) and of Pointer's gamut on the default
// grid (100 L* x 360 hue cells from hue 0) with Bradford's adaptation, as the build
// computed them with the same functions, bit for bit: key optimal_reference_key or
// pointer_reference_key. False when the build stores none or `o` asks for another grid or
// adaptation.
bool stored_reference_map(const std::string& key, const VolumeOptions& o, CylinderMap& m);

// The volume of a map, and of the intersection of two on the same grid (CIELAB units).
double map_volume(const CylinderMap& a);
double intersection_volume(const CylinderMap& a, const CylinderMap& b);
// The same cell by cell, as a map (for rings of an intersection, or a third gamut).
CylinderMap intersection_map(const CylinderMap& a, const CylinderMap& b);

// ---- Gamut rings --------------------------------------------------------------------

// Per ring (L* = 10, 20, .., 100) and hue cell, the radius whose enclosed a*b* area in
// that hue equals the cumulative volume up to that lightness in that hue:
// r^2 = 2 * (the volume per radian of hue) = sum over the lightness cells below of
// dL * (Cout^2 - Cin^2).
struct GamutRings {
    std::vector<double> lightness; // 10, 20, .., 100
    int hue_cells = 0;
    double hue_start = 0.0;         // degrees, as the map's
    std::vector<double> radius;     // [ring * hue_cells + k]
};
GamutRings gamut_rings(const CylinderMap& a, int ring_count = 10);

// ---- The figures of the volume table ------------------------------------------------

// The references every gamut is compared with unless others are asked for, in this order:
// sRGB, DCI-P3, Rec. 2020, the optimal colour solid (under D50, or the selected
// illuminant's without adaptation) and Pointer's gamut.
extern const std::vector<std::string> default_references; // "srgb", "dci-p3", ...
// The two references that are not gamuts of the table: the optimal solid and Pointer's.
constexpr const char* optimal_reference_key = "optimal-d50"; // also named as "optimal"
constexpr const char* pointer_reference_key = "pointer";

struct GamutVolume {
    bool has_solid = false;
    int levels = 0;              // the surface's levels an edge (0: its own mesh)
    double volume = 0.0;         // CIELAB volume
    std::vector<double> covers;  // [reference]: share (0..1) of the reference inside the gamut
    std::vector<double> covered; // [reference]: share of the gamut inside the reference
};
struct VolumeFigures {
    VolumeOptions options;
    std::vector<std::string> reference_keys;  // as CSV and JSON name them
    std::vector<std::string> reference_names; // as the text names them ("Rec. 2020")
    std::vector<std::string> reference_heads; // the text's column heads ("Rec2020")
    std::vector<double> reference_volume;
    std::vector<Gamut> gamuts;        // the rows
    std::vector<GamutVolume> volume;  // [row]
    // Pointer's outline on xy and u'v' covered by each gamut's outline (0..1).
    std::vector<double> pointer_xy, pointer_uv;
};
// The table for the rows `rows` (indices into `gamuts`, whose keys are unique: the
// built-in spaces and the user's, as all_gamuts lists them) against `references`: keys of
// `gamuts` without regard to case, "optimal" (or "optimal-d50") and "pointer". Each map is
// made once, and only the maps of the rows and references: `optimal` is called only when
// the optimal solid is a reference (the solid under D50, 2 degrees, or the selected
// illuminant's with Adaptation::none). False with a one-line message when a reference
// names nothing, names a gamut without a solid, or is given twice.
bool volume_figures(const std::vector<Gamut>& gamuts, const std::vector<int>& rows,
                    const std::vector<std::string>& references,
                    const std::function<OptimalSolid()>& optimal, const VolumeOptions& o,
                    VolumeFigures& f, std::string& error);
// Every built-in space and `extra` as rows, against the default references.
VolumeFigures volume_figures(const OptimalSolid& optimal_d50, const std::vector<Gamut>& extra,
                             const VolumeOptions& o);
