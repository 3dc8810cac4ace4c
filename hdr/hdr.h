// Colour volume of high-dynamic-range displays, in absolute units: the PQ curve, ICtCp and
// its difference dE ITP, Jzazbz, CAM16-UCS and CIELAB of absolute XYZ; displays as an
// additive model or a measured surface in cd/m2; the volume each encloses in each space.
//
//     HdrDisplay d;
//     builtin_display("bt2020-1000", d);                   // BT.2020 at 1,000 cd/m2
//     HdrVolumes v = display_volumes(d, HdrOptions{});      // dE ITP units^3, ...
//     double millions = v.ictcp / 1e6;                      // distinguishable colours
//
// XYZ is absolute, in cd/m2, with D65 (x 0.3127, y 0.3290) as the white where one is
// assumed. Every transform takes and gives three doubles.
#pragma once

#include <string>
#include <vector>

#include "gamut/gamut.h"
#include "input/input.h"
#include "volume/volume.h"

// ---- Transforms ----------------------------------------------------------------------

// SMPTE ST 2084 (PQ): luminance in cd/m2 (0..10,000, clamped) to the signal 0..1, and back.
double pq_inverse_eotf(double luminance);
double pq_eotf(double signal);

// ITU-R BT.2100 ICtCp of absolute XYZ: XYZ -> linear BT.2020 RGB -> LMS (the 1688, 2146,
// 262 / 4096 matrix) -> PQ of each -> I, Ct, Cp. rgb2020 takes the linear BT.2020 RGB in
// cd/m2 directly.
void xyz_to_ictcp(const double xyz[3], double ictcp[3]);
void rgb2020_to_ictcp(const double rgb[3], double ictcp[3]);
// ITU-R BT.2124: ITP = (I, Ct / 2, Cp); dE ITP = 720 |ITP1 - ITP2| (1: about one
// just-noticeable difference).
void ictcp_to_itp(const double ictcp[3], double itp[3]);
double delta_e_itp(const double ictcp1[3], const double ictcp2[3]);

// Jzazbz (Safdar, Cui, Kim and Luo, Optics Express 25(13), 2017) of absolute XYZ.
void xyz_to_jzazbz(const double xyz[3], double jab[3]);

// CAM16 (Li et al., Color Research & Application 42(6), 2017) under a viewing condition,
// and its uniform space CAM16-UCS (J', a', b'). The default condition is HDR television
// viewed as BT.2100's reference environment has it: the adopted white D65 at the diffuse
// white of BT.2408 (203 cd/m2), a background of 20 % of it, an adapting luminance of
// L_A = 203 x 20 / 100 = 40.6 cd/m2 and a dim surround (F 0.9, c 0.59, Nc 0.9). Colours
// brighter than that white go above J 100.
struct Cam16Viewing {
    double white[3] = {0.3127 / 0.3290 * 203.0, 203.0, (1.0 - 0.3127 - 0.3290) / 0.3290 * 203.0};
    double adapting = 40.6; // L_A, cd/m2
    double background = 20; // Y_b, % of the white
    double F = 0.9, c = 0.59, Nc = 0.9;
};
// What a viewing condition fixes once, for many colours.
struct Cam16Model {
    double D_rgb[3];
    double FL, n, z, Nbb, Aw, c, Nc;
    double chroma_factor; // (1.64 - 0.29^n)^0.73, chroma's factor of the background
    double FL_root4;      // FL^0.25, colourfulness per chroma
};
Cam16Model cam16_model(const Cam16Viewing& v);
struct Cam16 {
    double J, C, h, M; // lightness, chroma, hue (degrees), colourfulness
};
// XYZ in the unit of the model's white (cd/m2 for the default).
Cam16 xyz_to_cam16(const Cam16Model& m, const double xyz[3]);
void cam16_to_ucs(const Cam16& c, double jab[3]); // J' = 1.7 J / (1 + 0.007 J), M' log
void xyz_to_cam16ucs(const Cam16Model& m, const double xyz[3], double jab[3]);

// The inverses, for the colours of the three-dimensional view: absolute XYZ of ITP (I,
// Ct / 2, Cp), of Jzazbz and of CAM16-UCS under a model.
void itp_to_xyz(const double itp[3], double xyz[3]);
void jzazbz_to_xyz(const double jab[3], double xyz[3]);
void cam16ucs_to_xyz(const Cam16Model& m, const double jab[3], double xyz[3]);

// CIELAB of absolute XYZ relative to a white given in cd/m2 (X, Y, Z).
void xyz_to_lab_abs(const double xyz[3], const double white[3], double lab[3]);
// BT.2408's diffuse white: 203 cd/m2.
constexpr double diffuse_white = 203.0;

// ---- Displays ------------------------------------------------------------------------

constexpr double max_luminance = 10000.0; // the PQ container's peak
constexpr double min_peak = 1.0;          // a dimmer white is refused: no display
// A display in absolute units: an additive model, XYZ = black + m . rgb for linear rgb in
// [0, 1]^3, or a measured closed surface in XYZ (cd/m2).
struct HdrDisplay {
    std::string key, name;
    bool additive = false;
    double m[9] = {};     // additive: rgb -> XYZ above black, cd/m2, row-major
    double black[3] = {}; // additive: black's XYZ, cd/m2
    Mesh measured;        // otherwise: the surface as measured, absolute XYZ
    int levels = 0;       // the measured grid's levels an edge (0: a model)
    double white[3] = {}; // the peak white's XYZ, cd/m2
    double peak = 0, black_luminance = 0;
};

// The additive model of a space's primaries and white at a peak and a black luminance
// (cd/m2): XYZ = K + (peak - black) M rgb, M the space's matrix with its white at Y = 1
// and K the black at the white's chromaticity. False with the reason when the
// luminances are not 0 <= black < peak, 1 <= peak <= 10,000 and finite.
bool additive_display(const std::string& key, const std::string& name, const Gamut& space,
                      double peak, double black, HdrDisplay& d, std::string& reason);

// --display NAME=SPACE,PEAK,BLACK (SPACE a key of `spaces`, built-in or the user's) or
// NAME=st2086:Rx,Ry,Gx,Gy,Bx,By,Wx,Wy,MAX,MIN (SMPTE ST 2086 mastering metadata in plain
// units: chromaticities, then the maximum and minimum luminance in cd/m2).
bool parse_display(const std::string& value, const std::vector<Gamut>& spaces, HdrDisplay& d,
                   std::string& error);

// A measurement file's display: the solid of its patches (a grid of the RGB cube's
// surface) times its white's luminance; false with the reason when it has no absolute
// luminance or its black is not below its white.
bool measured_display(const Measurements& m, HdrDisplay& d, std::string& reason);
// The additive model of five of its patches: red, green, blue, white and black at full
// drive (their means where repeated), the primaries' scales such that they add up to the
// measured white above black.
bool five_point_display(const Measurements& m, HdrDisplay& d, std::string& reason);

// The built-in references, in this order: BT.709 at 100 cd/m2, P3-D65 at 1,000, BT.2020 at
// 1,000, 4,000 and 10,000 (the PQ container), each with a black of 0.
extern const std::vector<std::string> hdr_reference_keys; // "bt709-100", ...
bool builtin_display(const std::string& key, HdrDisplay& d);

// ---- Volumes -------------------------------------------------------------------------

enum class HdrSpace { ictcp, lab_peak, lab_diffuse, cam16ucs, jzazbz };
constexpr int hdr_space_count = 5;

struct HdrOptions {
    // An additive model's surface: at `levels` levels an edge when given (> 1), else
    // refined (9, 17, 33, ... levels) until the extrapolated volumes move by under
    // `tolerance` (display_volumes).
    int levels = 0;
    double tolerance = 1e-4;
    int max_levels = 257; // a thin shell (black near the peak) may settle no sooner
    Cam16Viewing viewing;
    // The ICtCp intersections: an additive model's surface at map_levels levels an edge,
    // the cylindrical map's I cells over 0..1 and its hue cells.
    int map_levels = 17;
    int intensity_cells = 200, hue_cells = 180;
};

// The volume a closed triangulated surface encloses, by the divergence theorem: the
// signed tetrahedra from the origin, each triangle's taken from its lowest vertex in
// (x, y, z) order, added exactly (in integers, at some 50 bits below a double's last)
// and the sum's sign dropped. The same to the last bit whatever the order of the
// triangles, the first vertex of each, or their orientation; 0 when a vertex is not a
// number.
double enclosed_volume(const Mesh& m);

// An additive model's surface in XYZ: the RGB cube at `levels` levels an edge, uniform in
// each channel's PQ signal between 0 and the peak (so that steps are alike in lightness),
// each grid square split as the measured surfaces are. A measured display's own surface.
Mesh display_mesh(const HdrDisplay& d, int levels);
// A surface mapped vertex by vertex into a space (ICtCp as ITP, so that its volume is in
// ITP units; x 720^3 for dE ITP units).
Mesh space_mesh(const Mesh& xyz, HdrSpace s, const HdrDisplay& d, const Cam16Model& cam);

struct HdrVolumes {
    double v[hdr_space_count] = {}; // ICtCp in dE ITP units^3; the others in their units^3
    int levels = 0;                 // the surface's levels an edge
};
// An additive model's surface is mapped on two threads (one more than the caller's), each
// level's only where the last one lacks it; the figures are display_mesh's, bit for bit.
HdrVolumes display_volumes(const HdrDisplay& d, const HdrOptions& o);

// The ICtCp map: the surface in ITP with I as the axis (I x 100 as the lightness of
// volume/'s cylindrical map over 0..100, T and P x 100 as a and b).
CylinderMap itp_map(const HdrDisplay& d, const HdrOptions& o, int levels);
// A map's volume in dE ITP units^3.
double itp_map_volume(const CylinderMap& m);

// The table of --hdr-volumes: each row's volumes and its share (0..1) of each reference's
// ICtCp volume inside it.
struct HdrFigures {
    HdrOptions options;
    std::vector<HdrDisplay> rows, references;
    std::vector<HdrVolumes> volumes, reference_volumes;
    std::vector<std::vector<double>> covers; // [row][reference]
};
HdrFigures hdr_figures(const std::vector<HdrDisplay>& rows,
                       const std::vector<HdrDisplay>& references, const HdrOptions& o);
